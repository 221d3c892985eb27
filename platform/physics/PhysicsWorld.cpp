/*
 * Keeps a Bullet world in step with the game's objects and turns Bullet's contacts into enter,
 * stay and exit calls. Changes are only marked when they happen; Flush then builds or wakes the
 * marked objects, before a step, a query or the end of a frame's settling. Step runs in a fixed
 * order: flush, push moved poses into Bullet, simulate, write poses back, collect touching pairs,
 * compare them with the previous step's, deliver. Bullet finds its way back to game colliders
 * through the PhysObject in each object's user pointer. Objects that are deactivated, not
 * destroyed, keep their Bullet objects switched off until they return.
 */
#include "platform/physics/PhysicsWorld.h"

// Sections: conversions, construction and the layer matrix, registration, building Bullet objects,
// the step (sync in, simulate, sync out), pairs and sweeps, diffing and delivery, queries.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btUnionFind.h>
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/Geometry.h"

namespace eng {

namespace {
// Back to a fresh PhysObject, keeping the memory of its collider list.
void ResetKeepingRoom(PhysObject& p) {
    // Assigning a fresh PhysObject would replace the list and give its memory back, so the list is
    // taken out first, emptied, and put back after the reset.
    std::vector<Collider*> kept = std::move(p.colliders);
    kept.clear();
    p = {};
    p.colliders = std::move(kept);
}

// Deactivated, not destroyed: its Bullet objects stand by for its return.
bool GoesOnStandby(const Object& o) {
    // A component disabled on an object that stays active fails the first test, so it takes the
    // full teardown and not the standby path.
    return !o.ActiveInHierarchy() && !o.IsDestroyed();
}
}  // namespace

// ---------------------------------------------------------------- conversions

namespace {

// Both sides use the same component order and the same quaternion product, so values copy over.
btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// A solid pair counts as touching up to this gap, so resting contacts do not flicker.
constexpr float kContactSlop = 0.01f;
// Triggers report real overlaps only.
constexpr float kTriggerSlop = 0.0f;
// AddPair cuts each pair to this count, which is what lets DeliverSide copy a pair's points into a
// fixed array. A Bullet manifold holds at most four points as well.
constexpr int kMaxPointsPerPair = 4;

// The centre goes through the object's full transform, while the result carries only a rotation
// and an origin. Scale therefore has to be in the shape itself, which is why SyncIn rebuilds a
// collider whose scale changed.
btTransform ColliderWorld(const Collider& c) {
    const Object& o = c.GetObject();
    return btTransform(ToBt(o.Rotation()), ToBt(o.TransformPoint(c.Center())));
}

// Origins may differ by up to 0.00001 units, the root of 1e-10. A quaternion and its negative are
// the same rotation, so the dot product is compared by size: 1 and -1 both pass. The rotation
// limit comes to about 0.05 degrees. SyncIn uses this to ignore rounding noise in a collider's
// place within its body.
bool NearlyEqual(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

}  // namespace

btTransform PhysicsWorld::ObjectTransform(const Object& o) {
    return btTransform(ToBt(o.Rotation()), ToBt(o.Position()));
}

// ---------------------------------------------------------------- construction and the layer matrix

class PhysicsWorld::OverlapFilter : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(const PhysicsWorld& w) : w(w) {}
    // Bullet asks this when it is about to record an overlapping pair, not again for a pair it
    // already has. A change to layers, trigger state or body kind therefore reaches existing pairs
    // only once the object is added anew, which is why such changes go through the dirty lists.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // A switched-off object's filter takes nothing.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a =
            static_cast<PhysObject*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* b =
            static_cast<PhysObject*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        return a && b && w.PairWanted(*a, *b);
    }

private:
    const PhysicsWorld& w;
};

PhysicsWorld::PhysicsWorld(World& w) : world(w) {
    InstallBulletMemory();
    // Every layer starts out colliding with every other; the content's list can only take pairs
    // away, so this has to come before LoadLayerMatrix.
    for (auto& m : collideMask) m = 0xFFFFFFFFu;
    LoadLayerMatrix();
    // Bullet's own pools start at 4096 manifolds and algorithms, cleared up front; a floor needs far
    // fewer, and past the pool's end Bullet takes blocks from ours (BulletMemory.h).
    btDefaultCollisionConstructionInfo sizes;
    sizes.m_defaultMaxPersistentManifoldPoolSize = 512;
    sizes.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(sizes);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<ReservedSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                         config.get());
    dynamics->setGravity(ToBt(gravity));
    // Static objects only change when we move them, and then we update their boxes ourselves.
    dynamics->setForceUpdateAllAabbs(false);
    filter = std::make_unique<OverlapFilter>(*this);
    // Installed while the world is still empty, so no pair can enter the cache without passing the
    // game's rules.
    dynamics->getPairCache()->setOverlapFilterCallback(filter.get());

    colliders.reserve(1024);
    bodies.reserve(256);
    dirtyColliders.reserve(256);
    dirtyBodies.reserve(64);
    wakingBodies.reserve(256);
    wakingColliders.reserve(1024);
    pairs.reserve(1024);
    prevPairs.reserve(1024);
    points.reserve(4096);
    events.reserve(2048);
    overlapScratch.reserve(64);
    // Both callbacks capture this world and are registered under its address, the key by which the
    // destructor removes them.
    world.AddSystem(SystemPhase::Physics, this, [this](float dt) { Step(dt); });
    // A loaded level's (or a newly enabled object's) Bullet objects are built in the frame that
    // brought them, not in the next frame's first step or query.
    world.AddSystem(SystemPhase::Settle, this, [this](float) { Flush(); });
    WarmStepMemory();
}

void PhysicsWorld::WarmStepMemory() {
    // The step's arrays keep what they grew to, but grow whenever a fight is denser than any
    // before. Those we can reach get their room now, through Bullet's own calls.
    solver->Reserve(kReservedBodies, kReservedContacts);
    // Resetting to a large count makes the array grow now. The steps reset it again to their own
    // smaller counts, and Bullet's arrays keep their capacity when they shrink.
    dynamics->getSimulationIslandManager()->getUnionFind().reset(kReservedObjects);
    for (int i = 0; i < broadphase->m_rayTestStacks.size(); ++i)
        broadphase->m_rayTestStacks[i].reserve(kReservedTreeStack);
    for (btDbvt& tree : broadphase->m_sets) tree.m_stkStack.reserve(kReservedTreeStack);
    WarmPairCache();
    WarmSharedBlocks();
}

// With 8-byte pointers the loop below goes through 14 sizes, doubling from 8 bytes up to 64 KiB,
// and asks for eight blocks of each.
void PhysicsWorld::WarmSharedBlocks() {
    // The island lists (bodies, manifolds, constraints of the islands being gathered) are out of
    // reach and grow by doubling: several blocks of each size they pass through are made now.
    // The pool is the process's, so each load tops it up again.
    for (std::size_t count = 1; count * sizeof(void*) <= 64 * 1024; count *= 2)
        WarmBulletMemory(count * sizeof(void*), 8);
    // Contact manifolds past the dispatcher's own pool come from ours.
    WarmBulletMemory(sizeof(btPersistentManifold), 64);
}

void PhysicsWorld::WarmPairCache() {
    // The hashed pair cache grows its hash table together with its pair array, so it is grown the
    // way pairs grow it: stand-in proxies are paired and unpaired again, which leaves the room.
    btOverlappingPairCache* cache = dynamics->getPairCache();
    btOverlapFilterCallback* gameFilter = cache->getOverlapFilterCallback();
    cache->setOverlapFilterCallback(nullptr);
    std::vector<btBroadphaseProxy> standIns(
        2 * kReservedPairs, btBroadphaseProxy(btVector3(0, 0, 0), btVector3(0, 0, 0), nullptr,
                                              btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter));
    // Ids far above any a real proxy gets, so no stand-in pair meets a real one.
    for (std::size_t i = 0; i < standIns.size(); ++i)
        standIns[i].m_uniqueId = std::numeric_limits<int>::max() - static_cast<int>(i);
    // All pairs are added before the first is removed. Adding and removing them one at a time
    // would leave the cache with room for a single pair. Proxies 2i and 2i+1 form pair i, so no
    // two pairs share a proxy.
    for (int i = 0; i < kReservedPairs; ++i)
        cache->addOverlappingPair(&standIns[2 * static_cast<std::size_t>(i)],
                                  &standIns[2 * static_cast<std::size_t>(i) + 1]);
    for (int i = 0; i < kReservedPairs; ++i)
        cache->removeOverlappingPair(&standIns[2 * static_cast<std::size_t>(i)],
                                     &standIns[2 * static_cast<std::size_t>(i) + 1], dispatcher.get());
    cache->setOverlapFilterCallback(gameFilter);
}

PhysicsWorld::~PhysicsWorld() {
    // First of all, so that no phase can call Step or Flush on a world that is being taken apart.
    world.RemoveSystems(this);
    // Components normally unregister (and drop their standby) before the services go; drop
    // whatever is left in Bullet.
    for (RigidBody* b : bodies) DestroyBodyBullet(*b);
    // Bodies went first because destroying a body also removes the triggers that follow it. This
    // loop then finds those without an object of their own and removes only what is left, mostly
    // static colliders.
    for (Collider* c : colliders) DestroyColliderBullet(*c);
}

// Without content, or without the ignoreCollisions key, the matrix keeps its starting state and
// every layer pair collides.
void PhysicsWorld::LoadLayerMatrix() {
    ContentLibrary* lib = world.Content();
    if (!lib) return;
    const nlohmann::json& j = lib->LayersJson();
    if (!j.is_object() || !j.contains("ignoreCollisions")) return;
    const auto& list = j["ignoreCollisions"];
    if (!list.is_array()) {
        Log::Warning("physics", "layers.json: ignoreCollisions should be a list of [layer, layer] pairs");
        return;
    }
    // A layer may be given by number or by name. Any other JSON type becomes -1, which the range
    // test below turns into a warning.
    auto index = [&](const nlohmann::json& v) {
        if (v.is_number_integer()) return v.get<int>();
        if (v.is_string()) return lib->LayerIndex(v.get<std::string>());
        return -1;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        // An entry must be a list of exactly two. [3, 5] is taken, while [3], [3, 5, 7] and [3,
        // 40] are each warned about and skipped, and the entries after them still count.
        int a = e.is_array() && e.size() == 2 ? index(e[0]) : -1;
        int b = e.is_array() && e.size() == 2 ? index(e[1]) : -1;
        if (a < 0 || a > 31 || b < 0 || b > 31) {
            Log::Warning("physics", "layers.json: /ignoreCollisions/" + std::to_string(i) +
                                        ": unknown layer pair " + e.dump());
            continue;
        }
        SetLayersCollide(a, b, false);
    }
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    // The matrix is kept symmetric, since PairWanted tests both directions but Sweep looks up only
    // the moving collider's row. Turning off layers 3 and 5 clears bit 5 in row 3 and bit 3 in row
    // 5. When both layers are the same, the second call repeats the first.
    auto set = [&](int x, int y) {
        if (collide)
            collideMask[x] |= 1u << y;
        else
            collideMask[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Rebuilding re-adds every object, so Bullet filters its pairs again.
    for (Collider* c : colliders) MarkColliderDirty(*c);
}

void PhysicsWorld::SetGravity(Vec3 g) {
    // The value is kept as well as passed on, because bodies on standby are not in the registry
    // and take it from here when WakeBody brings them back.
    gravity = g;
    dynamics->setGravity(ToBt(g));
    // Bullet only updates awake bodies.
    for (RigidBody* b : bodies)
        if (b->state->body && b->useGravity && !b->isKinematic) b->state->body->setGravity(ToBt(g));
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::MarkColliderDirty(Collider& c) {
    // The flag keeps a collider from being listed twice, however many setters are called before
    // the next Flush. Marking an unregistered collider does nothing, so the list holds registered
    // ones only, and UnregisterCollider takes them out again.
    if (!c.state->registered || c.state->dirty) return;
    c.state->dirty = true;
    dirtyColliders.push_back(&c);
    anyDirty = true;
}

void PhysicsWorld::MarkBodyDirty(RigidBody& b) {
    if (!b.state->registered || b.state->dirty) return;
    b.state->dirty = true;
    dirtyBodies.push_back(&b);
    anyDirty = true;
}

// Walks from the collider's own object to the root and stops at the first registered body, so with
// nested bodies the nearest one wins. A body that is disabled is passed over, and the collider
// then goes to a body further up or becomes static.
RigidBody* PhysicsWorld::FindBodyFor(const Collider& c) const {
    for (const Object* o = &c.GetObject(); o; o = o->Parent())
        for (Component* comp : o->Components())
            if (auto* b = dynamic_cast<RigidBody*>(comp); b && b->state->registered) return b;
    return nullptr;
}

void PhysicsWorld::RegisterCollider(Collider& c) {
    ColliderState& st = *c.state;
    if (st.registered) return;
    st.registered = true;
    // The id is given once, at the first registration, and kept through later disabling and
    // enabling, so a pooled object keeps its place in the report order. Zero means that none was
    // given yet.
    if (st.id == 0) st.id = nextId++;
    st.registryIndex = static_cast<int>(colliders.size());
    colliders.push_back(&c);
    // Its Bullet objects still exist, so it is queued for waking and not for building.
    // WakeCollider decides at the next Flush whether they can be used as they are.
    if (st.standby) {
        wakingColliders.push_back(&c);
        anyDirty = true;
        return;
    }
    MarkColliderDirty(c);
}

namespace {
// Removes the entry at `index` from a registry by moving the last entry into its place;
// `indexOf` gives an entry's stored index.
template <typename T, typename IndexOf>
void SwapRemove(std::vector<T*>& registry, int& index, IndexOf indexOf) {
    // Removal costs the same however long the registry is, at the price of its order. Taking index
    // 1 out of A, B, C, D leaves A, D, C, with D's stored index now 1. If the entry is itself the
    // last, it is moved onto itself, so its index must become -1 after that, not before.
    T* last = registry.back();
    registry[static_cast<size_t>(index)] = last;
    indexOf(*last) = index;
    registry.pop_back();
    index = -1;
}
}  // namespace

void PhysicsWorld::UnregisterCollider(Collider& c) {
    ColliderState& st = *c.state;
    if (!st.registered) return;
    BuildBeforeStandby(c.GetObject(), st.dirty || (st.body && st.body->state->dirty));
    // Exits go out while the collider still has its body, because DeliverSide reads it both for
    // the contact data and to reach the components on the body's object. Handlers run inside this
    // call and may change state, so the standby decision comes afterwards.
    EndPairsOf(c);
    // With its object: the whole body (or the static collider) stands by, built as it is.
    const bool standby =
        GoesOnStandby(c.GetObject()) && !st.dirty &&
        (st.body ? st.body->state->body && !st.body->state->dirty && GoesOnStandby(st.body->GetObject())
                 : st.own != nullptr);
    // A collider inside a body stands by only if the body's object is inactive too. If just a
    // child object is switched off while its body stays active, the compound has to lose that
    // shape, which takes the teardown further down.
    if (standby) {
        if (st.body)
            StandbyBody(*st.body);
        else
            SwitchOff(*st.own);
        // The link to the body is kept, as WakeBody later checks that each collider still points
        // back to it before it reuses the body.
        st.standby = true;
        st.registered = false;
        SwapRemove(colliders, st.registryIndex, [](Collider& x) -> int& { return x.state->registryIndex; });
        return;
    }
    if (RigidBody* body = st.body) {
        // The body's shape may point at this collider's shape: take the body out now, rebuild later.
        DestroyBodyBullet(*body);
        std::erase(body->state->colliders, &c);
        MarkBodyDirty(*body);
        st.body = nullptr;
    }
    DestroyColliderBullet(c);
    // The lists hold plain pointers and the collider may be about to be destroyed, so no entry for
    // it may stay behind.
    if (st.dirty) std::erase(dirtyColliders, &c);
    st.dirty = false;
    st.registered = false;
    SwapRemove(colliders, st.registryIndex, [](Collider& x) -> int& { return x.state->registryIndex; });
}

void PhysicsWorld::RegisterBody(RigidBody& b) {
    BodyState& st = *b.state;
    if (st.registered) return;
    st.registered = true;
    st.registryIndex = static_cast<int>(bodies.size());
    bodies.push_back(&b);
    if (st.standby) {
        wakingBodies.push_back(&b);
        anyDirty = true;
        return;
    }
    MarkBodyDirty(b);
    // Colliders at or below the body may now belong to it.
    Object* root = &b.GetObject();
    // Colliders under a nearer, nested body are marked as well. For them the rebuild just finds
    // that nearer body again.
    for (Collider* c : colliders)
        if (&c->GetObject() == root || c->GetObject().IsDescendantOf(root)) MarkColliderDirty(*c);
}

void PhysicsWorld::UnregisterBody(RigidBody& b) {
    BodyState& st = *b.state;
    if (!st.registered) return;
    BuildBeforeStandby(b.GetObject(), st.dirty);
    if (GoesOnStandby(b.GetObject()) && st.body && !st.dirty) {
        // Its colliders go with the same object (or below it) and keep their place in it.
        StandbyBody(b);
        st.registered = false;
        SwapRemove(bodies, st.registryIndex, [](RigidBody& x) -> int& { return x.state->registryIndex; });
        return;
    }
    // The body goes while its colliders may stay, for example when only the RigidBody component is
    // disabled. They lose the link and are marked, so the next Flush gives them to a body further
    // up or builds them as static. The velocity is saved on the way out, so a body enabled again
    // goes on with it.
    DestroyBodyBullet(b);
    for (Collider* c : st.colliders) {
        c->state->body = nullptr;
        MarkColliderDirty(*c);
    }
    st.colliders.clear();
    if (st.dirty) std::erase(dirtyBodies, &b);
    st.dirty = false;
    st.registered = false;
    SwapRemove(bodies, st.registryIndex, [](RigidBody& x) -> int& { return x.state->registryIndex; });
}

void PhysicsWorld::ColliderShapeChanged(Collider& c) {
    MarkColliderDirty(c);
}

void PhysicsWorld::BodySettingsChanged(RigidBody& b) {
    MarkBodyDirty(b);
}

// ---------------------------------------------------------------- building Bullet objects

std::unique_ptr<btCollisionShape> PhysicsWorld::MakeShape(Collider& c) {
    WorldShape s = ShapeOf(c);
    ColliderState& st = *c.state;
    // Scale, layer and transform version are noted as the shape is made. SyncIn compares them with
    // the object's present values to tell whether the shape is still right.
    st.seenScale = c.GetObject().LossyScale();
    st.seenLayer = c.GetObject().Layer();
    st.seenVersion = c.GetObject().TransformVersion();
    int axis = c.GetKind() == Collider::Kind::Capsule
                   ? static_cast<int>(static_cast<const CapsuleCollider&>(c).Axis())
                   : -1;
    // This vector is only a key for comparing shapes. A box gives its half extents, while spheres
    // and capsules give radius and half segment, so a capsule of radius 0.5 and half segment 0.5
    // has the key (0.5, 0.5, 0).
    btVector3 size =
        s.kind == Collider::Kind::Box ? ToBt(s.halfExtents) : btVector3(s.radius, s.halfSegment, 0);
    if (st.spareShape && st.spareKind == s.kind && st.spareAxis == axis && st.spareSize == size)
        return std::move(st.spareShape);
    st.spareShape.reset();
    // The key is written when a shape is made and stays while the shape is in use. When
    // DestroyColliderBullet puts the shape back as the spare, the key still describes it.
    st.spareKind = s.kind;
    st.spareAxis = axis;
    st.spareSize = size;
    switch (s.kind) {
        case Collider::Kind::Box:
            return std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        case Collider::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
        case Collider::Kind::Capsule: {
            // Bullet measures a capsule's height between the centres of its two caps. Radius 0.5
            // and half segment 0.5 give h = 1, and the caps bring the whole length to 2.
            float r = std::max(s.radius, 1e-4f), h = 2.0f * s.halfSegment;
            switch (static_cast<const CapsuleCollider&>(c).Axis()) {
                case CapsuleAxis::X:
                    return std::make_unique<btCapsuleShapeX>(r, h);
                case CapsuleAxis::Y:
                    return std::make_unique<btCapsuleShape>(r, h);
                case CapsuleAxis::Z:
                    return std::make_unique<btCapsuleShapeZ>(r, h);
            }
        }
    }
    // Reached only if the kind or axis is none of the listed values; the function still has to
    // return a shape.
    return std::make_unique<btSphereShape>(0.5f);
}

void PhysicsWorld::RefreshPhysBits(PhysObject& p) {
    // A body's colliders may be on different layers, so their bits are joined: colliders on layers
    // 0 and 8 give layerBits 0x101. The broadphase test is therefore a coarse one, and
    // CollectPairs and Sweep check the layers of the two actual colliders again.
    p.layerBits = 0;
    p.collideBits = 0;
    for (Collider* c : p.colliders) {
        int layer = std::clamp(c->GetObject().Layer(), 0, 31);
        p.layerBits |= 1u << layer;
        p.collideBits |= collideMask[layer];
    }
}

void PhysicsWorld::PrepareCollider(Collider& c) {
    ColliderState& st = *c.state;
    // The shape is made ahead of time and parked as the spare. The later build takes it over if
    // the size is still the same, and makes a new one otherwise.
    if (!st.shape && !st.spareShape) st.spareShape = MakeShape(c);
    // Room for what this load's colliders take when they enter the simulation: a collision object
    // (static colliders and triggers that follow a body), a broadphase proxy and the tree nodes
    // its insertion takes.
    const long frame = world.TimeData().frameCount;
    if (frame != preparedFrame) {
        preparedColliders = 0;
        WarmSharedBlocks();
    }
    preparedFrame = frame;
    // The count starts again with each frame and grows by one per collider, so the third collider
    // prepared in a frame asks for room for three. It stops rising at 4096.
    const int count = std::min(++preparedColliders, 4096);
    WarmBulletMemory(sizeof(btCollisionObject), count);
    WarmBulletMemory(sizeof(btDbvtProxy), count);
    // Inserting a leaf into Bullet's tree also creates an inner node to hold it and its neighbour,
    // hence two nodes per collider.
    WarmBulletMemory(sizeof(btDbvtNode), 2 * count);
}

void PhysicsWorld::PrepareBody(RigidBody& b) {
    BodyState& st = *b.state;
    if (st.body || st.spareBody) return;
    // Any shape will do: the build constructs the body again in this storage.
    static btSphereShape placeholder(0.01f);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &placeholder);
    st.spareBody = std::make_unique<btRigidBody>(info);
}

void PhysicsWorld::DestroyColliderBullet(Collider& c) {
    ColliderState& st = *c.state;
    st.standby = false;
    if (st.own) {
        // Bullet's world keeps a plain pointer to the object, so it must be taken out before it is
        // freed.
        dynamics->removeCollisionObject(st.own.get());
        st.own.reset();
    }
    ResetKeepingRoom(st.ownPhys);
    if (st.shape) st.spareShape = std::move(st.shape);
}

void PhysicsWorld::DestroyBodyBullet(RigidBody& b) {
    BodyState& st = *b.state;
    // Triggers that follow the body are separate Bullet objects placed relative to it, so they go
    // with it. BuildBody fills the list again.
    for (Collider* f : st.followers) DestroyColliderBullet(*f);
    st.followers.clear();
    if (st.standby) {
        // Its colliders stood by with it; those back already are built again on their own.
        st.standby = false;
        for (Collider* c : st.colliders) {
            c->state->standby = false;
            c->state->body = nullptr;
            if (c->state->registered) MarkColliderDirty(*c);
        }
        st.colliders.clear();
    } else if (st.body) {
        // Standby kept the velocity it had when it went off.
        st.velocity = FromBt(st.body->getLinearVelocity());
        st.angularVelocity = FromBt(st.body->getAngularVelocity());
    }
    // The body leaves the world and its memory is kept for the next build. It still points at the
    // shape released below, so the spare must not be used until BuildBody has constructed a new
    // body in its place.
    if (st.body) {
        dynamics->removeRigidBody(st.body.get());
        st.spareBody = std::move(st.body);
    }
    st.compound.reset();
    st.placeholderShape.reset();
    ResetKeepingRoom(st.phys);
}

// ---------------------------------------------------------------- standby

void PhysicsWorld::SwitchOff(btCollisionObject& object) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return;
    // With empty group and mask the object fails the overlap filter and the sweep's filter. Its
    // proxy stays in the broadphase tree, where ray and box queries still meet it; those leave it
    // out because its colliders are no longer registered.
    proxy->m_collisionFilterGroup = 0;
    proxy->m_collisionFilterMask = 0;
    // Its pairs go now, with their manifolds: no report can come from them.
    broadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, dispatcher.get());
    // Forced, because Bullet's ordinary setter refuses to leave the DISABLE_DEACTIVATION state
    // that kinematic bodies and following triggers are in.
    object.forceActivationState(DISABLE_SIMULATION);
}

void PhysicsWorld::SwitchOn(btCollisionObject& object, int filterGroup, int activation) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return;
    // The filter is restored before the box is updated, since that update can form new pairs at
    // once and they are tested against these values. For the same reason callers refresh the layer
    // bits before calling this.
    proxy->m_collisionFilterGroup = filterGroup;
    proxy->m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    object.forceActivationState(activation);
    object.setDeactivationTime(0);
    dynamics->updateSingleAabb(&object);
}

void PhysicsWorld::BuildBeforeStandby(const Object& o, bool pending) {
    // A copy made at load and put away at once (a pool's) is built now and stands by, so that its
    // Bullet objects come from the load's memory, not from the frame that first hands it out.
    if (pending && GoesOnStandby(o)) Flush();
}

void PhysicsWorld::StandbyBody(RigidBody& b) {
    BodyState& st = *b.state;
    // Each collider of a body and the body itself can end up here while one object is being
    // deactivated. The first call does the work and the others return.
    if (st.standby || !st.body) return;
    st.velocity = FromBt(st.body->getLinearVelocity());
    st.angularVelocity = FromBt(st.body->getAngularVelocity());
    SwitchOff(*st.body);
    for (Collider* f : st.followers) SwitchOff(*f->state->own);
    st.standby = true;
}

void PhysicsWorld::WakeStandbys() {
    // Bodies come before colliders: a body that wakes clears the standby flag of its colliders, so
    // WakeCollider has nothing left to do for them.
    for (size_t i = 0; i < wakingBodies.size(); ++i) WakeBody(*wakingBodies[i]);
    wakingBodies.clear();
    for (size_t i = 0; i < wakingColliders.size(); ++i) WakeCollider(*wakingColliders[i]);
    wakingColliders.clear();
}

void PhysicsWorld::RebuildBodyFromScratch(RigidBody& b) {
    DestroyBodyBullet(b);
    MarkBodyDirty(b);
    Object* root = &b.GetObject();
    for (Collider* c : colliders)
        if (&c->GetObject() == root || c->GetObject().IsDescendantOf(root)) MarkColliderDirty(*c);
}

void PhysicsWorld::WakeBody(RigidBody& b) {
    BodyState& st = *b.state;
    if (!st.standby || !st.registered) return;  // rebuilt meanwhile, or gone again
    // The old body is reused only if nothing about it changed: every collider it had is back,
    // unmarked, and still finds this body as its nearest. If one of three stays disabled or was
    // moved under another object, the compound no longer fits and the whole body is built anew.
    bool same = st.body && !st.dirty;
    for (Collider* c : st.colliders) {
        const ColliderState& cs = *c->state;
        same = same && cs.standby && cs.registered && !cs.dirty && cs.body == &b && FindBodyFor(*c) == &b;
    }
    if (!same) {
        RebuildBodyFromScratch(b);
        return;
    }
    // As BuildBody leaves a new body: at the object's pose, its kept velocity, no forces, awake.
    Object& o = b.GetObject();
    btRigidBody& rb = *st.body;
    // Bullet's frame sits at the shape's centre, not at the object's origin; shapeOffset leads
    // from one to the other.
    const btTransform frame = ObjectTransform(o) * st.shapeOffset;
    rb.setCenterOfMassTransform(frame);
    // The previous pose is set to the new one as well. Otherwise a kinematic body would seem to
    // have travelled from where it was put away, and Bullet would give it the velocity of that
    // jump.
    rb.setInterpolationWorldTransform(frame);
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.clearForces();
    if (b.isKinematic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb.setLinearVelocity(ToBt(st.velocity));
        rb.setAngularVelocity(ToBt(st.angularVelocity));
    }
    // The settings a live body takes at once may have changed while it stood by.
    if (b.useGravity)
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(!b.useGravity || b.isKinematic ? btVector3(0, 0, 0) : ToBt(gravity));
    rb.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    rb.setDamping(std::clamp(b.drag, 0.0f, 1.0f), 0.05f);
    RefreshPhysBits(st.phys);
    SwitchOn(rb, btBroadphaseProxy::DefaultFilter, b.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    // Recording the version keeps SyncIn from taking the new pose for a move by game code. The
    // sweep path and any pending moves from before the standby are dropped too.
    st.seenVersion = o.TransformVersion();
    st.sweepFrom = st.sweepTo = frame;
    st.hasTargetPosition = st.hasTargetRotation = false;
    st.timedPosition = st.timedRotation = false;
    for (Collider* f : st.followers) {
        ColliderState& cs = *f->state;
        // Worked out again because the trigger's object may have been moved within the body while
        // both stood by.
        cs.inBody = frame.inverse() * ColliderWorld(*f);
        cs.own->setWorldTransform(frame * cs.inBody);
        RefreshPhysBits(cs.ownPhys);
        SwitchOn(*cs.own, btBroadphaseProxy::DefaultFilter, DISABLE_DEACTIVATION);
    }
    for (Collider* c : st.colliders) c->state->standby = false;
    st.standby = false;
    aabbsStale = true;
}

void PhysicsWorld::WakeCollider(Collider& c) {
    ColliderState& st = *c.state;
    if (!st.standby || !st.registered) return;  // woken with its body, or gone again
    if (st.body || !st.own || st.dirty || FindBodyFor(c)) {
        // Its body did not come back with it, or it now belongs to one: built anew.
        DropStandby(c);
        MarkColliderDirty(c);
        return;
    }
    st.own->setWorldTransform(ColliderWorld(c));
    // Noted so that the next SyncIn does not move the collider a second time.
    st.seenVersion = c.GetObject().TransformVersion();
    RefreshPhysBits(st.ownPhys);
    SwitchOn(*st.own, btBroadphaseProxy::StaticFilter, ISLAND_SLEEPING);
    st.standby = false;
    aabbsStale = true;
}

void PhysicsWorld::DropStandby(Collider& c) {
    ColliderState& st = *c.state;
    std::erase(wakingColliders, &c);
    if (!st.standby) return;
    // A collider of a body on standby has no state that could be dropped alone. The body's
    // teardown clears the link and the flag for each collider in its list, this one included.
    if (RigidBody* body = st.body) {
        // Its shape is part of the body's: the body goes too.
        if (body->state->standby) {
            DropStandby(*body);
        } else {
            std::erase(body->state->colliders, &c);
            st.body = nullptr;
        }
        st.standby = false;
        return;
    }
    DestroyColliderBullet(c);
}

void PhysicsWorld::DropStandby(RigidBody& b) {
    std::erase(wakingBodies, &b);
    if (b.state->standby) DestroyBodyBullet(b);
}

void PhysicsWorld::BuildCollider(Collider& c) {
    ColliderState& st = *c.state;
    st.shape = MakeShape(c);
    st.own = std::make_unique<btCollisionObject>();
    st.own->setCollisionShape(st.shape.get());
    st.own->setWorldTransform(ColliderWorld(c));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // Bullet still finds contacts for such an object but does not push anything away from it,
    // which is what a trigger needs.
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    st.own->setCollisionFlags(flags);
    st.own->setActivationState(ISLAND_SLEEPING);
    ResetKeepingRoom(st.ownPhys);
    st.ownPhys.object = st.own.get();
    st.ownPhys.colliders.assign(1, &c);
    st.ownPhys.trigger = c.isTrigger;
    RefreshPhysBits(st.ownPhys);
    // Set before the object is added, because adding it can test it against its neighbours at once
    // and the overlap filter refuses objects without a user pointer. The layer bits must be in
    // place by then for the same reason.
    st.own->setUserPointer(&st.ownPhys);
    dynamics->addCollisionObject(st.own.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::BuildBody(RigidBody& b) {
    BodyState& st = *b.state;
    Object& o = b.GetObject();
    btTransform objectFrame = ObjectTransform(o);

    // The body's shape: its solid colliders, or its triggers when it has no solid one.
    int solids = 0;
    for (Collider* c : st.colliders)
        if (!c->isTrigger) ++solids;
    // With two solids and one trigger, the solids make the body's shape and the trigger becomes a
    // follower. With triggers only, they make up the shape themselves and the body collides
    // without response.
    bool triggerBody = solids == 0 && !st.colliders.empty();
    // A pooled body rebuilt on every re-activation keeps its list's memory.
    ResetKeepingRoom(st.phys);
    for (Collider* c : st.colliders)
        if (c->isTrigger == triggerBody) st.phys.colliders.push_back(c);
    // Colliders that were marked gave up their shape in Flush and get one here. The others keep
    // theirs when only the body's settings changed.
    for (Collider* c : st.colliders)
        if (!c->state->shape) c->state->shape = MakeShape(*c);

    btCollisionShape* shape = nullptr;
    st.shapeOffset = btTransform::getIdentity();
    // A body without colliders still has to move and fall, and Bullet needs a shape for it. The
    // placeholder flag keeps this tiny sphere out of pairs, sweeps and queries.
    if (st.phys.colliders.empty()) {
        st.placeholderShape = std::make_unique<btSphereShape>(0.01f);
        shape = st.placeholderShape.get();
        st.phys.placeholder = true;
    } else if (st.phys.colliders.size() == 1 && &st.phys.colliders[0]->GetObject() == &o) {
        Collider* c = st.phys.colliders[0];
        shape = c->state->shape.get();
        // Putting the frame at the collider's centre makes the body turn about it. With a centre
        // of (0, 1, 0), no rotation and scale 1, an object at y = 2 has its Bullet body at y = 3,
        // and SyncOut applies the inverse to get back to 2.
        st.shapeOffset = objectFrame.inverse() * ColliderWorld(*c);
        c->state->inBody = btTransform::getIdentity();
    } else {
        // Children are added in the order of phys.colliders, so a child's index is also its
        // collider's index in that list. SyncIn relies on this when it updates a child, so the two
        // orders must stay the same.
        st.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(st.phys.colliders.size()));
        for (Collider* c : st.phys.colliders) {
            c->state->inBody = objectFrame.inverse() * ColliderWorld(*c);
            st.compound->addChildShape(c->state->inBody, c->state->shape.get());
        }
        shape = st.compound.get();
    }
    btTransform frame = objectFrame * st.shapeOffset;

    // Bullet takes a mass of zero to mean a body that forces do not move. That is wanted for
    // kinematic bodies, while a dynamic one is held at a small positive mass so that it stays
    // dynamic.
    float mass = b.isKinematic ? 0.0f : std::max(b.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = frame;
    info.m_linearDamping = std::clamp(b.drag, 0.0f, 1.0f);
    info.m_angularDamping = 0.05f;
    if (st.spareBody) {
        // Same storage, a new body: nothing of the old one's state survives.
        st.spareBody->~btRigidBody();
        new (st.spareBody.get()) btRigidBody(info);
        st.body = std::move(st.spareBody);
    } else {
        st.body = std::make_unique<btRigidBody>(info);
    }
    btRigidBody& rb = *st.body;
    int flags = rb.getCollisionFlags();
    if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (triggerBody || st.phys.placeholder) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    if (b.isKinematic) rb.setActivationState(DISABLE_DEACTIVATION);
    // Set before the body is added, since adding it hands out the world's gravity to dynamic
    // bodies without this flag.
    if (!b.useGravity) rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (b.freezeRotation) rb.setAngularFactor(0.0f);
    if (b.continuous && !triggerBody && !st.phys.placeholder) {
        // Bullet's own sweep keeps a fast solid body from tunnelling through solids; reports come
        // from our sweep, which also sees triggers.
        float smallest = 1e30f;
        // The thinnest half extent over the body's colliders decides when the sweep is needed,
        // because that is how far the body can move before it may pass through something.
        for (Collider* c : st.phys.colliders) {
            btVector3 mn, mx;
            c->state->shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 e = (mx - mn) * 0.5f;
            smallest = std::min(smallest, std::min(e.x(), std::min(e.y(), e.z())));
        }
        // With a thinnest half extent of 0.1, Bullet sweeps once the body moves more than 0.05 in
        // a step, using a sphere of radius 0.09 that stays just inside the shape.
        rb.setCcdMotionThreshold(smallest * 0.5f);
        rb.setCcdSweptSphereRadius(smallest * 0.9f);
    }
    st.phys.object = &rb;
    st.phys.body = &b;
    st.phys.trigger = triggerBody;
    RefreshPhysBits(st.phys);
    rb.setUserPointer(&st.phys);
    dynamics->addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!b.useGravity || b.isKinematic) rb.setGravity(btVector3(0, 0, 0));
    // Velocity saved by the last teardown is given back, so changing the mass or a collider in
    // flight does not stop the body.
    if (!b.isKinematic) {
        rb.setLinearVelocity(ToBt(st.velocity));
        rb.setAngularVelocity(ToBt(st.angularVelocity));
    }
    st.seenVersion = o.TransformVersion();
    st.sweepFrom = st.sweepTo = frame;

    // Triggers beside solid colliders follow the body as their own objects.
    if (!triggerBody)
        for (Collider* c : st.colliders) {
            if (!c->isTrigger) continue;
            ColliderState& cs = *c->state;
            // The trigger's place relative to the body's frame. Multiplying by the frame gives its
            // world pose again, and SyncOut repeats that product after each step.
            cs.inBody = frame.inverse() * ColliderWorld(*c);
            cs.own = std::make_unique<btCollisionObject>();
            cs.own->setCollisionShape(cs.shape.get());
            cs.own->setWorldTransform(frame * cs.inBody);
            cs.own->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Bullet skips a pair when neither object is active, and static colliders are built
            // asleep. Staying awake lets the trigger notice them, and sleeping bodies too.
            cs.own->setActivationState(DISABLE_DEACTIVATION);
            ResetKeepingRoom(cs.ownPhys);
            cs.ownPhys.object = cs.own.get();
            cs.ownPhys.body = &b;
            cs.ownPhys.colliders.assign(1, c);
            cs.ownPhys.trigger = true;
            RefreshPhysBits(cs.ownPhys);
            cs.own->setUserPointer(&cs.ownPhys);
            dynamics->addCollisionObject(cs.own.get(), btBroadphaseProxy::DefaultFilter,
                                         btBroadphaseProxy::AllFilter);
            st.followers.push_back(c);
        }
}

void PhysicsWorld::Flush() {
    if (!anyDirty) return;
    anyDirty = false;
    WakeStandbys();
    // An index loop, because ending a body's standby below can mark more colliders and make this
    // list grow. Those are then handled in the same pass.
    for (size_t i = 0; i < dirtyColliders.size(); ++i) {
        Collider& c = *dirtyColliders[i];
        ColliderState& st = *c.state;
        // Cleared before the work, so that a mark set during it is noticed and puts the collider
        // on the list again.
        st.dirty = false;
        // The body's shape points at this collider's shape, so the body has to be out of Bullet
        // before the shape is released.
        if (st.body && st.body->state->body) DestroyBodyBullet(*st.body);
        if (st.dirty) continue;  // the body's standby ended and marked it again: built then
        DestroyColliderBullet(c);
        RigidBody* nb = FindBodyFor(c);
        // The collider moved from one body to another or became static. The body it left must be
        // rebuilt as well, or it would come back without any shape.
        if (st.body && st.body != nb) {
            std::erase(st.body->state->colliders, &c);
            MarkBodyDirty(*st.body);
        }
        st.body = nb;
        // A collider with a body only joins its list here; BuildBody makes the Bullet side. One
        // without a body is built at once as a static object.
        if (nb) {
            auto& list = nb->state->colliders;
            if (std::find(list.begin(), list.end(), &c) == list.end()) list.push_back(&c);
            MarkBodyDirty(*nb);
        } else {
            BuildCollider(c);
        }
    }
    dirtyColliders.clear();
    // Bodies come after all colliders, when their lists are final. A body marked by five of its
    // colliders is on the list once and built once.
    for (size_t i = 0; i < dirtyBodies.size(); ++i) {
        RigidBody& b = *dirtyBodies[i];
        b.state->dirty = false;
        DestroyBodyBullet(b);
        BuildBody(b);
    }
    dirtyBodies.clear();
    aabbsStale = true;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Step(float dt) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    const auto start = Clock::now();
    stepDelta = dt;
    Flush();
    SyncIn(dt);
    const auto bulletStart = Clock::now();
    // With zero substeps Bullet advances by exactly dt in a single step, without dividing the time
    // or interpolating. The caller's fixed step is the simulation's step.
    dynamics->stepSimulation(dt, 0, dt);
    const auto bulletEnd = Clock::now();
    SyncOut();
    aabbsStale = true;
    // The last step's pairs become the ones to compare with, and the two vectors trade memory.
    // Their points are lost when CollectPairs clears the shared list, so exits carry none.
    prevPairs.swap(pairs);
    CollectPairs();
    Diff();
    const auto listenersStart = Clock::now();
    Dispatch();
    const auto end = Clock::now();
    profile.totalSeconds += seconds(start, end);
    profile.bulletSeconds += seconds(bulletStart, bulletEnd);
    profile.listenerSeconds += seconds(listenersStart, end);
    ++profile.steps;
}

void PhysicsWorld::SyncIn(float dt) {
    // Colliders first: a changed scale or layer rebuilds, a moved static collider jumps, a child
    // collider moved inside its body updates its place in the compound.
    for (Collider* c : colliders) {
        ColliderState& st = *c->state;
        const Object& o = c->GetObject();
        // For a collider whose object did not change, the cost per step is this comparison of
        // version and layer.
        if (o.TransformVersion() == st.seenVersion && o.Layer() == st.seenLayer) continue;
        if (st.dirty) continue;
        if (o.Layer() != st.seenLayer || o.LossyScale() != st.seenScale) {
            MarkColliderDirty(*c);
            continue;
        }
        st.seenVersion = o.TransformVersion();
        if (!st.body) {
            if (st.own) {
                st.own->setWorldTransform(ColliderWorld(*c));
                dynamics->updateSingleAabb(st.own.get());
            }
            continue;
        }
        BodyState& bs = *st.body->state;
        if (!bs.body) continue;
        btTransform frame = ObjectTransform(st.body->GetObject()) * bs.shapeOffset;
        // When the whole body moves, its colliders' versions change too, but their place relative
        // to it does not, and the comparison below ends the work there. Only a collider moved
        // within its body goes on.
        btTransform rel = frame.inverse() * ColliderWorld(*c);
        if (NearlyEqual(rel, st.inBody)) continue;
        if (st.own) {
            st.inBody = rel;
        } else if (bs.compound) {
            st.inBody = rel;
            auto& list = bs.phys.colliders;
            auto it = std::find(list.begin(), list.end(), c);
            if (it != list.end()) bs.compound->updateChildTransform(static_cast<int>(it - list.begin()), rel);
        } else {
            MarkColliderDirty(*c);  // the body's only shape moved off its object's origin
        }
    }
    // Builds what the loop above marked before Bullet runs, so a collider scaled since the last
    // step already has its new size in this one.
    Flush();

    for (RigidBody* b : bodies) {
        BodyState& st = *b->state;
        if (!st.body) continue;
        btRigidBody& rb = *st.body;
        Object& o = b->GetObject();
        if (o.TransformVersion() != st.seenVersion) {
            // Game code moved the object: a teleport, for kinematic bodies too.
            st.timedPosition = st.timedRotation = false;
            btTransform frame = ObjectTransform(o) * st.shapeOffset;
            rb.setCenterOfMassTransform(frame);
            // Bullet derives a kinematic body's velocity from its previous and present pose.
            // Setting both makes a teleport free of speed; otherwise a jump of 10 units in a 0.02
            // second step would push its neighbours as if at 500 units per second.
            rb.setInterpolationWorldTransform(frame);
            if (!b->isKinematic) rb.activate(true);
            st.seenVersion = o.TransformVersion();
        }
        if (st.hasTargetPosition || st.hasTargetRotation || st.timedPosition || st.timedRotation) {
            Vec3 p = o.Position();
            Quat r = o.Rotation();
            // A timed move wins over a single-step target. Going from x = 0 to x = 10 in 0.1
            // seconds with steps of 0.02, f is 0.2, 0.4 and so on, so x is 2, 4, 6, 8 and 10. A
            // duration of zero arrives in the first step.
            if (st.timedPosition) {
                st.moveElapsed += dt;
                float f = st.moveDuration > 0 ? st.moveElapsed / st.moveDuration : 1.0f;
                if (f > 1.0f - 1e-4f) f = 1.0f;  // summed steps fall a hair short of the duration
                p = st.moveFrom + (st.moveTo - st.moveFrom) * f;
                if (f >= 1.0f) st.timedPosition = false;
            } else if (st.hasTargetPosition) {
                p = st.targetPosition;
            }
            if (st.timedRotation) {
                st.turnElapsed += dt;
                float f = st.turnDuration > 0 ? st.turnElapsed / st.turnDuration : 1.0f;
                if (f > 1.0f - 1e-4f) f = 1.0f;
                r = Slerp(st.turnFrom, st.turnTo, f);
                if (f >= 1.0f) st.timedRotation = false;
            } else if (st.hasTargetRotation) {
                r = st.targetRotation;
            }
            // Single-step targets count for this step only. If just one of position and rotation
            // was asked for, the other keeps the object's present value.
            st.hasTargetPosition = st.hasTargetRotation = false;
            o.SetPositionAndRotation(p, r);
            btTransform frame = ObjectTransform(o) * st.shapeOffset;
            if (b->isKinematic) {
                // Only the pose: Bullet derives the step's velocity from the previous one.
                rb.setWorldTransform(frame);
            } else {
                rb.setCenterOfMassTransform(frame);
                rb.setInterpolationWorldTransform(frame);
                rb.activate(true);
            }
            st.seenVersion = o.TransformVersion();
            // Moving the object moved its colliders' objects along with it. Their versions are
            // noted so that the next step does not check them for a move within the body.
            for (Collider* c : st.colliders) c->state->seenVersion = c->GetObject().TransformVersion();
        }
        if (b->isKinematic) {
            // The path has to be read before Bullet steps, as the step makes the present pose the
            // previous one. At this point the interpolation pose is still where the last step left
            // the body.
            st.sweepFrom = rb.getInterpolationWorldTransform();
            st.sweepTo = rb.getWorldTransform();
        } else {
            // A dynamic body's path is estimated from its velocity at the start of the step: at 50
            // units per second and a step of 0.02 it is 1 unit long. Both ends have the same
            // rotation.
            st.sweepFrom = st.sweepTo = rb.getWorldTransform();
            st.sweepTo.getOrigin() += rb.getLinearVelocity() * dt;
        }
    }
}

void PhysicsWorld::SyncOut() {
    for (RigidBody* b : bodies) {
        BodyState& st = *b->state;
        if (!st.body) continue;
        btRigidBody& rb = *st.body;
        const btTransform& t = rb.getWorldTransform();
        // Sleeping bodies did not move, so their objects are left alone and their versions do not
        // change.
        if (!b->isKinematic && rb.isActive()) {
            btTransform objectFrame = t * st.shapeOffset.inverse();
            Object& o = b->GetObject();
            o.SetPositionAndRotation(FromBt(objectFrame.getOrigin()), FromBt(objectFrame.getRotation()));
            // Without this the body's own movement would look like a teleport by game code at the
            // next step, and would wake it each time.
            st.seenVersion = o.TransformVersion();
            // The body's colliders moved with it, not inside it.
            for (Collider* c : st.colliders) c->state->seenVersion = c->GetObject().TransformVersion();
        }
        // Done for kinematic and sleeping bodies too, since a trigger may have been moved within
        // its body even when the body stood still.
        for (Collider* f : st.followers) f->state->own->setWorldTransform(t * f->state->inBody);
    }
}

void PhysicsWorld::RefreshAabbs() {
    Flush();
    // The boxes are brought up to date only when something asks for them, so several queries
    // between two steps pay for one update.
    if (!aabbsStale) return;
    aabbsStale = false;
    dynamics->updateAabbs();
}

// ---------------------------------------------------------------- pairs and sweeps

bool PhysicsWorld::PairWanted(const PhysObject& x, const PhysObject& y) const {
    if (x.placeholder || y.placeholder) return false;
    if (!x.body && !y.body) return false;  // two static colliders never meet
    // A body overlaps the triggers that follow it nearly all the time; its own parts do not report
    // to each other.
    if (x.body && x.body == y.body) return false;
    // Solid pairs need a dynamic side to matter (kinematic and static solids pass through each other
    // unheard); a trigger on any body still sees static and kinematic colliders.
    bool xDynamic = x.body && !x.body->isKinematic, yDynamic = y.body && !y.body->isKinematic;
    if (!xDynamic && !yDynamic && !x.trigger && !y.trigger) return false;
    return (x.collideBits & y.layerBits) && (y.collideBits & x.layerBits);
}

void PhysicsWorld::AddPair(Collider* x, Collider* y, const ContactPoint* pts, int count) {
    // The lower id comes first, so a pair has the same key whichever way round Bullet gives it.
    // Ids 7 and 3 give a = 3, b = 7 and the key 3 * 2^32 + 7. Sorting by key then gives the report
    // order.
    bool flip = x->state->id > y->state->id;
    if (flip) std::swap(x, y);
    Pair p;
    p.a = x;
    p.b = y;
    p.key = (static_cast<std::uint64_t>(x->state->id) << 32) | y->state->id;
    p.trigger = x->isTrigger || y->isTrigger;
    // An index and not a pointer, because the list of points can still grow and move while pairs
    // are being added.
    p.firstPoint = static_cast<int>(points.size());
    p.pointCount = std::min(count, kMaxPointsPerPair);
    for (int i = 0; i < p.pointCount; ++i) {
        ContactPoint cp = pts[i];
        // Points arrive with normals toward x. After the swap x is the other collider, so the
        // normal is turned to keep the rule that stored normals point toward a.
        if (flip) cp.normal = -cp.normal;
        points.push_back(cp);
    }
    p.isNew = true;
    p.heard = 0;
    p.dead = false;
    pairs.push_back(p);
}

void PhysicsWorld::CollectPairs() {
    pairs.clear();
    points.clear();
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        // Bullet keeps a manifold for objects whose boxes overlap, even when the shapes themselves
        // do not touch.
        if (n == 0) continue;
        auto* pa = static_cast<PhysObject*>(m->getBody0()->getUserPointer());
        auto* pb = static_cast<PhysObject*>(m->getBody1()->getUserPointer());
        if (!pa || !pb) continue;
        // Group the manifold's points by collider pair (compound children differ per point).
        Collider* ca[4];
        Collider* cb[4];
        ContactPoint cp[4];
        bool used[4] = {};
        int count = 0;
        for (int j = 0; j < n && count < 4; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* x = pa->ColliderAt(pt.m_index0);
            Collider* y = pb->ColliderAt(pt.m_index1);
            if (!x || !y || x == y || !x->state->registered || !y->state->registered) continue;
            bool trigger = x->isTrigger || y->isTrigger;
            // At a gap of 0.005 a solid pair counts as touching, while a pair with a trigger in it
            // does not.
            if (pt.getDistance() > (trigger ? kTriggerSlop : kContactSlop)) continue;
            if (!LayersCollide(x->GetObject().Layer(), y->GetObject().Layer())) continue;
            ca[count] = x;
            cb[count] = y;
            cp[count] = {FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                         FromBt(pt.m_normalWorldOnB), pt.getDistance()};
            ++count;
        }
        // Points on colliders A-C, B-C, A-C become two pairs: A-C with the first and third point,
        // B-C with the second. The used flags keep a point from being counted again.
        for (int j = 0; j < count; ++j) {
            if (used[j]) continue;
            ContactPoint group[4];
            int g = 0;
            for (int k = j; k < count; ++k)
                if (!used[k] && ca[k] == ca[j] && cb[k] == cb[j]) {
                    used[k] = true;
                    group[g++] = cp[k];
                }
            AddPair(ca[j], cb[j], group, g);
        }
    }
    // Continuous bodies add what they passed during the step, even if they no longer touch it at
    // the end. A bullet that went through a trigger within one step is reported this way.
    for (RigidBody* b : bodies)
        if (b->continuous && b->state->body && !b->state->standby) Sweep(*b);

    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    // A pair seen twice (two manifolds, or a manifold and a sweep) keeps its first points.
    size_t out = 0;
    // After the sort equal keys are neighbours, so one pass is enough to close the gaps in place.
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (out > 0 && pairs[out - 1].key == pairs[i].key) {
            if (pairs[out - 1].pointCount == 0) pairs[out - 1] = pairs[i];
            continue;
        }
        pairs[out++] = pairs[i];
    }
    pairs.resize(out);
}

namespace {

// Collects what one collider's sweep meets. The array is fixed so that a sweep needs no memory of
// its own; hits past the 32nd are dropped.
struct SweepHits : btCollisionWorld::ConvexResultCallback {
    static constexpr int kMax = 32;
    const PhysicsWorld* world = nullptr;
    const RigidBody* self = nullptr;
    std::uint32_t collides = 0;
    struct Hit {
        const PhysObject* object;
        int child;
        ContactPoint point;
    };
    Hit hits[kMax];
    int count = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ConvexResultCallback::needsCollision(proxy)) return false;  // switched off
        auto* p = static_cast<PhysObject*>(
            static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        // The body's own objects lie on its path from the start and would be reported each time,
        // so they are left out by their body.
        return p && !p->placeholder && p->body != self && (p->layerBits & collides);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (count < kMax) {
            auto* p = static_cast<const PhysObject*>(r.m_hitCollisionObject->getUserPointer());
            // For a compound Bullet puts the child's index in this field. An object with a single
            // shape gives no shape info, and -1 stands for that.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            hits[count++] = {p, child, {FromBt(r.m_hitPointLocal), FromBt(n), 0.0f}};
        }
        return 1.0f;  // keep every hit, not only the closest
    }
};

}  // namespace

void PhysicsWorld::Sweep(RigidBody& b) {
    BodyState& st = *b.state;
    const btTransform& from = st.sweepFrom;
    const btTransform& to = st.sweepTo;
    // Below 0.0001 units of travel the ordinary contacts already tell everything, so the sweep is
    // skipped.
    if ((to.getOrigin() - from.getOrigin()).length2() < 1e-8f) return;
    for (Collider* c : st.colliders) {
        ColliderState& cs = *c->state;
        // Bullet can only cast convex shapes, so the body's colliders are swept one by one and not
        // as a compound. Its triggers are swept as well.
        if (!cs.shape || !cs.shape->isConvex()) continue;
        SweepHits hits;
        hits.world = this;
        hits.self = &b;
        hits.collides = collideMask[std::clamp(c->GetObject().Layer(), 0, 31)];
        dynamics->convexSweepTest(static_cast<btConvexShape*>(cs.shape.get()), from * cs.inBody,
                                  to * cs.inBody, hits, 0.0f);
        for (int i = 0; i < hits.count; ++i) {
            Collider* other = hits.hits[i].object->ColliderAt(hits.hits[i].child);
            if (!other || !other->state->registered) continue;
            if (!LayersCollide(c->GetObject().Layer(), other->GetObject().Layer())) continue;
            AddPair(c, other, &hits.hits[i].point, 1);
        }
    }
}

// ---------------------------------------------------------------- diffing and delivery

void PhysicsWorld::Diff() {
    events.clear();
    // Both lists are sorted by key and walked side by side. With keys 1, 2 before and 2, 3 now, 1
    // becomes an exit, 2 stays and 3 is new. Enters and stays are appended in separate passes to
    // keep the three groups apart.
    size_t i = 0, j = 0;
    while (i < prevPairs.size() || j < pairs.size()) {
        if (j == pairs.size() || (i < prevPairs.size() && prevPairs[i].key < pairs[j].key)) {
            // An exit's index refers to prevPairs, that of an enter or stay to pairs; Dispatch
            // picks the list by the kind.
            events.push_back({EventKind::Exit, static_cast<int>(i++)});
        } else if (i == prevPairs.size() || pairs[j].key < prevPairs[i].key) {
            ++j;
        } else {
            pairs[j].isNew = false;
            // Both sides heard the enter in an earlier step, so both are owed an exit if the pair
            // ends.
            pairs[j].heard = 3;
            ++i, ++j;
        }
    }
    for (size_t k = 0; k < pairs.size(); ++k)
        if (pairs[k].isNew) events.push_back({EventKind::Enter, static_cast<int>(k)});
    for (size_t k = 0; k < pairs.size(); ++k)
        if (!pairs[k].isNew) events.push_back({EventKind::Stay, static_cast<int>(k)});
}

void PhysicsWorld::Dispatch() {
    // Handlers may disable colliders and so end pairs in the middle of this loop. While the flag
    // is set EndPairsOf only marks them dead, which keeps the events' indices valid; they are
    // removed after the loop.
    dispatching = true;
    for (size_t e = 0; e < events.size(); ++e) {
        const Event ev = events[e];
        if (ev.kind == EventKind::Exit) {
            const Pair& p = prevPairs[static_cast<size_t>(ev.pair)];
            DeliverSide(EventKind::Exit, *p.a, *p.b, p.trigger, nullptr, 0, false);
            DeliverSide(EventKind::Exit, *p.b, *p.a, p.trigger, nullptr, 0, true);
            continue;
        }
        const size_t k = static_cast<size_t>(ev.pair);
        const ContactPoint* pts = points.data() + pairs[k].firstPoint;
        for (int side = 0; side < 2; ++side) {
            Pair& p = pairs[k];
            // Checked before each side, because the first side's handler may have ended the pair.
            // The second side then hears nothing more of it here.
            if (p.dead) break;
            // Noted before the call, so if the handler ends the pair, EndPairsOf sends an exit to
            // the side that was told of the enter and none to the side that was not.
            if (ev.kind == EventKind::Enter) p.heard |= static_cast<std::uint8_t>(1 << side);
            if (side == 0)
                DeliverSide(ev.kind, *p.a, *p.b, p.trigger, pts, p.pointCount, false);
            else
                DeliverSide(ev.kind, *p.b, *p.a, p.trigger, pts, p.pointCount, true);
        }
    }
    dispatching = false;
    std::erase_if(pairs, [](const Pair& p) { return p.dead; });
}

void PhysicsWorld::DeliverSide(EventKind kind, Collider& self, Collider& other, bool trigger,
                               const ContactPoint* pts, int count, bool flip) {
    Contact contact;
    ContactPoint flipped[kMaxPointsPerPair];
    if (!trigger) {
        contact.otherObject = &other.GetObject();
        contact.otherCollider = &other;
        contact.otherBody = other.state->body;
        contact.thisCollider = &self;
        if (flip) {
            // Stored normals point toward a, so b gets reversed copies. The stored points
            // themselves stay as they are.
            for (int i = 0; i < count; ++i) flipped[i] = {pts[i].point, -pts[i].normal, pts[i].separation};
            pts = flipped;
        }
        contact.points = pts;
        contact.pointCount = count;
    }
    auto callOn = [&](Object& o) {
        // Index loop: a handler may add components to the object.
        for (size_t i = 0; i < o.Components().size(); ++i) {
            Component* comp = o.Components()[i];
            // Asked again for each component, since a handler called just before may have disabled
            // the next one.
            if (!comp->IsActiveAndEnabled()) continue;
            switch (kind) {
                case EventKind::Exit:
                    trigger ? comp->OnTriggerExit(other) : comp->OnContactExit(contact);
                    break;
                case EventKind::Enter:
                    trigger ? comp->OnTriggerEnter(other) : comp->OnContactEnter(contact);
                    break;
                case EventKind::Stay:
                    trigger ? comp->OnTriggerStay(other) : comp->OnContactStay(contact);
                    break;
            }
        }
    };
    Object& own = self.GetObject();
    RigidBody* body = self.state->body;
    callOn(own);
    // A collider on the body's own object has already been covered by the first call, so its
    // components hear a report once.
    if (body && &body->GetObject() != &own) callOn(body->GetObject());
}

void PhysicsWorld::EndPairsOf(Collider& c) {
    ++endingDepth;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].dead || (pairs[i].a != &c && pairs[i].b != &c)) continue;
        // Marked before the calls, because a handler may disable or destroy one of the two objects
        // and come back here. The nested call then skips this pair, and its exit is not sent
        // twice.
        pairs[i].dead = true;
        const Pair p = pairs[i];
        // An exit goes only to a side that was told of the enter: bit 0 is for a, bit 1 for b.
        if (p.heard & 1) DeliverSide(EventKind::Exit, *p.a, *p.b, p.trigger, nullptr, 0, false);
        if (p.heard & 2) DeliverSide(EventKind::Exit, *p.b, *p.a, p.trigger, nullptr, 0, true);
    }
    --endingDepth;
    // Entries are removed only by the outermost call and outside Dispatch, since the loops further
    // up the stack still go by index.
    if (endingDepth == 0 && !dispatching) std::erase_if(pairs, [](const Pair& p) { return p.dead; });
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::ColliderQueryable(const Collider& c, LayerMask mask) const {
    // The registered test is what hides colliders on standby, whose proxies are still in the
    // broadphase.
    return c.state->registered && mask.Contains(c.GetObject().Layer()) &&
           (queriesHitTriggers || !c.isTrigger);
}

namespace {

// Hands each collider behind a proxy to the callback. A compound's box says nothing about which of
// its children is met, so all are offered and the caller tests the exact shape.
template <typename Fn>
struct RayCandidates : btBroadphaseRayCallback {
    Fn& fn;
    explicit RayCandidates(Fn& f) : fn(f) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* p = static_cast<PhysObject*>(
            static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (p && !p->placeholder)
            for (Collider* c : p->colliders) fn(*c);
        return true;
    }
};

template <typename Fn>
struct BoxCandidates : btBroadphaseAabbCallback {
    Fn& fn;
    explicit BoxCandidates(Fn& f) : fn(f) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* p = static_cast<PhysObject*>(
            static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (p && !p->placeholder)
            for (Collider* c : p->colliders) fn(*c);
        return true;
    }
};

}  // namespace

template <typename Fn>
void PhysicsWorld::ForEachCandidate(Vec3 from, Vec3 to, Fn&& fn) {
    RefreshAabbs();
    RayCandidates<std::remove_reference_t<Fn>> cb(fn);
    btVector3 a = ToBt(from), b = ToBt(to);
    btVector3 dir = (b - a);
    float len = dir.length();
    dir = len > 0 ? dir / len : btVector3(1, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // A ray along an axis has two zero components; a very large number takes the place of the
        // division by zero. The signs tell Bullet which side of a box the ray enters: for (0, -1,
        // 0) only the y sign is set.
        cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    cb.m_lambda_max = len;
    broadphase->rayTest(a, b, cb);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& out) {
    Vec3 dir = direction.Normalized();
    // Written as a negated comparison so that a distance that is not a number is refused along
    // with negative ones. A zero direction is refused as well.
    if (dir == Vec3{} || !(maxDistance >= 0.0f)) return false;
    float reach = std::min(maxDistance, 1e6f);
    bool found = false;
    float best = reach;
    // The search runs slightly past the reach, so that rounding does not lose a box touched
    // exactly at the end: a reach of 10 searches 10.0011 units. The exact test still uses the
    // reach itself.
    ForEachCandidate(origin, origin + dir * (reach * 1.0001f + 1e-4f), [&](Collider& c) {
        if (!ColliderQueryable(c, mask)) return;
        float t;
        Vec3 n;
        // Once something is hit, its distance becomes the limit for the rest. The result is
        // written only on a hit, so after a miss the caller's value is unchanged.
        if (!RayShape(ShapeOf(c), origin, dir, found ? best : reach, t, n)) return;
        if (found && t >= best) return;
        found = true;
        best = t;
        out = {origin + dir * t, n, t, &c};
    });
    return found;
}

int PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                             std::vector<RaycastHit>& out) {
    out.clear();
    Vec3 dir = direction.Normalized();
    if (dir == Vec3{} || !(maxDistance >= 0.0f)) return 0;
    float reach = std::min(maxDistance, 1e6f);
    ForEachCandidate(origin, origin + dir * (reach * 1.0001f + 1e-4f), [&](Collider& c) {
        if (!ColliderQueryable(c, mask)) return;
        float t;
        Vec3 n;
        if (RayShape(ShapeOf(c), origin, dir, reach, t, n)) out.push_back({origin + dir * t, n, t, &c});
    });
    std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) {
        // Hits at the same distance go by collider id, so the result does not depend on the order
        // in which the tree was searched.
        return x.distance != y.distance ? x.distance < y.distance : x.collider->Id() < y.collider->Id();
    });
    return static_cast<int>(out.size());
}

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out) {
    out.clear();
    RefreshAabbs();
    auto test = [&](Collider& c) {
        if (!ColliderQueryable(c, mask)) return;
        Vec3 p = ClosestPointOn(ShapeOf(c), center);
        // The box search also finds shapes near the cube's corners. With radius 1, a nearest point
        // at offset (0.9, 0.9, 0) has a squared distance of 1.62 and is refused. A centre inside a
        // shape gives zero and counts.
        if ((p - center).SqrLength() <= radius * radius) out.push_back(&c);
    };
    BoxCandidates<decltype(test)> cb(test);
    Vec3 e{radius, radius, radius};
    broadphase->aabbTest(ToBt(center - e), ToBt(center + e), cb);
    std::sort(out.begin(), out.end(), [](Collider* x, Collider* y) { return x->Id() < y->Id(); });
    // Removing duplicates this way works because the sort has put equal colliders next to each
    // other.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return static_cast<int>(out.size());
}

}  // namespace eng
