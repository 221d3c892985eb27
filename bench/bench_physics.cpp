// One physics step of a level-sized world through our layer (transform sync, Bullet step, pair
// collection with the bullets' sweeps, report diffing and delivery to listeners) against raw Bullet
// stepping the same world built directly with Bullet, in the same run. The world: a floor and 199
// desks (static boxes), 30 walking characters (kinematic capsules), 60 bullets in flight (trigger
// spheres of radius 0.05 at 100 units per second, swept by our layer), 10 trigger volumes: denser
// in bullets than the shipped floors, whose ratio bench_game measures.
// Prints the ratio of the two step times and the heap allocations per step after warm-up, counting
// operator new and the growth of Bullet's pool (target: 0).
// Ends with the figure lines physics_dense_world_ratio and physics_dense_world_allocs.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/RegisterTypes.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/support/AllocationCounter.h"

// The counting operator new below is malloc underneath, which GCC takes for a mismatch when it
// inlines a delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gAllocations{0};

// Bullet's blocks come from our pool (platform/physics/BulletMemory.h); the pool growing or passing a
// block to malloc is what counts as an allocation there.
long BulletAllocations() {
    eng::BulletMemoryStats m = eng::BulletMemory();
    return m.fresh + m.large;
}
}  // namespace

TARVO_COUNT_ALLOCATIONS(gAllocations.fetch_add(1, std::memory_order_relaxed))

namespace {

constexpr float kStep = 0.02f;
constexpr int kDesks = 199, kCharacters = 30, kBullets = 60, kTriggers = 10;
constexpr float kBulletSpeed = 100.0f;
constexpr int kLayerCharacter = 7, kLayerBullet = 8, kLayerTrigger = 11;

// The shared layout, so both worlds hold the same things in the same places.
struct Layout {
    static btVector3 Desk(int i) {
        return {-36.0f + 4.0f * static_cast<float>(i % 19), 0.5f, -36.0f + 7.0f * static_cast<float>(i / 19)};
    }
    static btVector3 Trigger(int i) {
        return {-30.0f + 6.5f * static_cast<float>(i), 1.5f, static_cast<float>((i * 13) % 40 - 20)};
    }
    // Characters walk small circles between the desk rows.
    static btVector3 Character(int i, long step) {
        float a = static_cast<float>(step) * 0.05f + static_cast<float>(i);
        return {-30.0f + 2.0f * static_cast<float>(i) + std::cos(a), 0.9f,
                -32.5f + 7.0f * static_cast<float>(i % 10) + std::sin(a)};
    }
    // Bullets fly along +z at a character's lane and start over when they leave the floor.
    static btVector3 BulletStart(int i) {
        return {-30.0f + 2.0f * static_cast<float>(i % kCharacters), 1.0f,
                -40.0f - 1.3f * static_cast<float>(i)};
    }
};

// ---------------------------------------------------------------- our layer

struct Counter : eng::Component {
    long reports = 0;
    void OnTriggerEnter(eng::Collider&) override { ++reports; }
    void OnTriggerStay(eng::Collider&) override { ++reports; }
    void OnTriggerExit(eng::Collider&) override { ++reports; }
    void OnContactEnter(const eng::Contact&) override { ++reports; }
    void OnContactStay(const eng::Contact&) override { ++reports; }
    void OnContactExit(const eng::Contact&) override { ++reports; }
};

eng::Vec3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

struct OurWorld {
    eng::World world;
    std::vector<eng::RigidBody*> characters, bullets;
    eng::PhysicsWorld* physics = nullptr;
    long step = 0;

    OurWorld() {
        eng::Physics::IgnoreLayerCollision(kLayerBullet, kLayerBullet);
        eng::Physics::IgnoreLayerCollision(kLayerTrigger, kLayerTrigger);
        eng::Object& floor = world.CreateObject("floor");
        floor.SetPosition({0, -0.5f, 0});
        floor.AddComponent<eng::BoxCollider>()->SetSize({100, 1, 100});
        for (int i = 0; i < kDesks; ++i) {
            eng::Object& o = world.CreateObject("desk");
            o.SetPosition(V(Layout::Desk(i)));
            o.AddComponent<eng::BoxCollider>()->SetSize({2, 1, 1});
        }
        for (int i = 0; i < kTriggers; ++i) {
            eng::Object& o = world.CreateObject("zone");
            o.SetLayer(kLayerTrigger);
            o.SetPosition(V(Layout::Trigger(i)));
            auto* c = o.AddComponent<eng::BoxCollider>();
            c->SetSize({6, 3, 6});
            c->SetTrigger(true);
            o.AddComponent<Counter>();
        }
        for (int i = 0; i < kCharacters; ++i) {
            eng::Object& o = world.CreateObject("character");
            o.SetLayer(kLayerCharacter);
            o.SetPosition(V(Layout::Character(i, 0)) - eng::Vec3{0, 0.9f, 0});
            auto* c = o.AddComponent<eng::CapsuleCollider>();
            c->SetRadius(0.25f);
            c->SetHeight(1.8f);
            c->SetCenter({0, 0.9f, 0});
            auto* b = o.AddComponent<eng::RigidBody>();
            b->SetKinematic(true);
            o.AddComponent<Counter>();
            characters.push_back(b);
        }
        for (int i = 0; i < kBullets; ++i) {
            eng::Object& o = world.CreateObject("bullet");
            o.SetLayer(kLayerBullet);
            o.SetPosition(V(Layout::BulletStart(i)));
            auto* c = o.AddComponent<eng::SphereCollider>();
            c->SetRadius(0.05f);
            c->SetTrigger(true);
            auto* b = o.AddComponent<eng::RigidBody>();
            b->SetUseGravity(false);
            b->SetContinuous(true);
            b->SetVelocity({0, 0, kBulletSpeed});
            bullets.push_back(b);
        }
        physics = &eng::PhysicsWorld::Of(world);
    }

    void Step() {
        ++step;
        for (int i = 0; i < kCharacters; ++i)
            characters[static_cast<size_t>(i)]->MovePosition(V(Layout::Character(i, step)) -
                                                             eng::Vec3{0, 0.9f, 0});
        for (int i = 0; i < kBullets; ++i) {
            eng::RigidBody& b = *bullets[static_cast<size_t>(i)];
            if (b.Position().z > 40.0f) {
                b.SetPosition(V(Layout::BulletStart(i)) + eng::Vec3{0, 0, 40.0f});
                b.SetVelocity({0, 0, kBulletSpeed});
            }
        }
        physics->Step(kStep);
    }
};

// ---------------------------------------------------------------- raw Bullet

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{{50, 0.5f, 50}}, deskShape{{1, 0.5f, 0.5f}}, zoneShape{{3, 1.5f, 3}};
    btCapsuleShape capsule{0.25f, 1.3f};
    btSphereShape ball{0.05f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> characters, bullets;
    long step = 0;

    // Filter groups that match our layer rules: static solids meet only moving things, kinematic
    // characters meet triggers and bullets, bullets never meet bullets.
    static constexpr int kStatic = 2, kTrigger = 1, kKinematic = 4, kBullet = 64, kAll = -1;

    void AddStatic(btCollisionShape* shape, const btVector3& at, bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o->setActivationState(ISLAND_SLEEPING);
        dynamics.addCollisionObject(o.get(), trigger ? kTrigger : kStatic, trigger ? kAll : kAll ^ kStatic);
        statics.push_back(std::move(o));
    }

    RawWorld() {
        dynamics.setGravity({0, -9.81f, 0});
        dynamics.setForceUpdateAllAabbs(false);
        AddStatic(&floorShape, {0, -0.5f, 0}, false);
        for (int i = 0; i < kDesks; ++i) AddStatic(&deskShape, Layout::Desk(i), false);
        for (int i = 0; i < kTriggers; ++i) AddStatic(&zoneShape, Layout::Trigger(i), true);
        for (int i = 0; i < kCharacters; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &capsule);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Layout::Character(i, 0));
            auto b = std::make_unique<btRigidBody>(info);
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
            dynamics.addRigidBody(b.get(), kKinematic, kAll ^ kStatic ^ kKinematic);
            characters.push_back(std::move(b));
        }
        for (int i = 0; i < kBullets; ++i) {
            btVector3 inertia;
            ball.calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &ball, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Layout::BulletStart(i));
            auto b = std::make_unique<btRigidBody>(info);
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            // No continuous sweep: Bullet's sweep of a body without contact response is thrown away,
            // and our layer does not ask for it for trigger bullets either.
            dynamics.addRigidBody(b.get(), kBullet, kAll ^ kBullet);
            b->setGravity({0, 0, 0});
            b->setLinearVelocity({0, 0, kBulletSpeed});
            bullets.push_back(std::move(b));
        }
    }
    ~RawWorld() {
        for (auto& b : bullets) dynamics.removeRigidBody(b.get());
        for (auto& b : characters) dynamics.removeRigidBody(b.get());
        for (auto& o : statics) dynamics.removeCollisionObject(o.get());
    }

    void Step() {
        ++step;
        for (int i = 0; i < kCharacters; ++i)
            characters[static_cast<size_t>(i)]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), Layout::Character(i, step)));
        for (int i = 0; i < kBullets; ++i) {
            btRigidBody& b = *bullets[static_cast<size_t>(i)];
            if (b.getWorldTransform().getOrigin().z() > 40.0f) {
                btTransform t(btQuaternion::getIdentity(), Layout::BulletStart(i) + btVector3(0, 0, 40.0f));
                b.setCenterOfMassTransform(t);
                b.setInterpolationWorldTransform(t);
                b.setLinearVelocity({0, 0, kBulletSpeed});
            }
        }
        dynamics.stepSimulation(kStep, 0, kStep);
    }
};

std::unique_ptr<OurWorld> gOur;
std::unique_ptr<RawWorld> gRaw;

void BM_OurLayerStep(benchmark::State& state) {
    for (auto _ : state) gOur->Step();
}
void BM_RawBulletStep(benchmark::State& state) {
    for (auto _ : state) gRaw->Step();
}
BENCHMARK(BM_OurLayerStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

class Capture : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0)
                perIteration[r.run_name.function_name] =
                    r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

long ReportsHeard(OurWorld& w) {
    std::vector<Counter*> counters;
    w.world.FindObjectsOfType(counters);
    long total = 0;
    for (Counter* c : counters) total += c->reports;
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    eng::RegisterTypes();
    eng::InstallBulletMemory();  // both worlds on the same allocator
    gOur = std::make_unique<OurWorld>();
    gRaw = std::make_unique<RawWorld>();
    // Warm-up: every bullet has flown and restarted at least once, so pair caches have grown.
    for (int i = 0; i < 200; ++i) {
        gOur->Step();
        gRaw->Step();
    }
    constexpr int kCounted = 500;
    long before = gAllocations.load() + BulletAllocations();
    for (int i = 0; i < kCounted; ++i) gOur->Step();
    double allocsPerStep = static_cast<double>(gAllocations.load() + BulletAllocations() - before) / kCounted;
    std::printf("reports heard in %ld steps: %ld\n", gOur->step, ReportsHeard(*gOur));

    benchmark::Initialize(&argc, argv);
    Capture reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double ours = reporter.perIteration["BM_OurLayerStep"], raw = reporter.perIteration["BM_RawBulletStep"];
    double ratio = raw > 0 ? ours / raw : 0;
    std::printf("our layer %.1f us per step, raw Bullet %.1f us per step\n", ours * 1e6, raw * 1e6);
    // The shipped floors' ratio is bench_game's physics_step_ratio; this is the dense made-up world.
    std::printf("figure physics_dense_world_ratio %.2f\n", ratio);
    std::printf("figure physics_dense_world_allocs %g\n", allocsPerStep);
    gOur.reset();
    gRaw.reset();
    return 0;
}
