// A fight frame of bullets, through World::Frame(1/60): a pistol fires three shots a frame from the
// shipped pools (Bullet, EnemyBullet, BulletHit as content/scenes/Game.json sizes them) into a row of
// character capsules with walls behind them, so that about 60 bullets fly under gravity at any time,
// hit, show their impact effects and are taken again from the pool. Beside it, the same world
// without shots.
// Prints the cost of a frame as a share of a 60 Hz frame (budget: at most 0.01) and the heap
// allocations per frame after warm-up (budget: 0), counted by the global operator new below, with
// where a single shot allocates. Ends with the figure lines bullets_frame_budget_share,
// bullets_frame_allocs and bullets_vs_idle_ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "flow/RegisterTypes.h"
#include "gameplay/characters/Character.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/combat/WeaponSettings.h"
#include "kit/Pool.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/Physics.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/CharacterInCode.h"

// The counting operator new below is malloc underneath, which GCC takes for a mismatch when it
// inlines a delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gAllocations{0};
}

namespace {
// Ours through operator new, and Bullet's pool growing (it calls no malloc for recycled blocks).
long Allocations() {
    eng::BulletMemoryStats bullet = eng::BulletMemory();
    return gAllocations.load() + bullet.fresh + bullet.large;
}
}  // namespace

TARVO_COUNT_ALLOCATIONS(gAllocations.fetch_add(1, std::memory_order_relaxed))

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kShotsPerFrame = 3;
constexpr int kLanes = 13;  // aim points across the row, on the capsules and between them
constexpr int kPlayerLayer = 6;
constexpr int kEnemyLayer = 7;
constexpr int kPropsLayer = 12;
constexpr int kGroundLayer = 10;

long AllocationsDuring(const std::function<void()>& fn) {
    long before = Allocations();
    fn();
    return Allocations() - before;
}

class BulletFight {
public:
    explicit BulletFight(bool shooting) : shooting(shooting) {
        std::string error;
        if (!content.LoadIndex(error)) std::fprintf(stderr, "content: %s\n", error.c_str());
        world.SetContent(&content);
        world.Reserve(1024, 4096);
        eng::Time::SetFixedDeltaTime(0.02f);

        eng::Object& poolsObject = world.CreateObject("Pools");
        poolsObject.SetActive(false);
        pools = poolsObject.AddComponent<Brantik::PoolManager>();
        pools->pools = GamePools();
        poolsObject.SetActive(true);

        // Seven enemies in a row 8 units ahead, walls 2 units behind them, a floor under all.
        for (int i = 0; i < 7; ++i) MakeCharacter(float(i - 3), 8);
        MakeBox(kPropsLayer, {0, 2, 10}, {12, 4, 0.5f});
        MakeBox(kGroundLayer, {0, -0.25f, 5}, {12, 0.5f, 14});

        // On the player's layer, which the player's bullets pass through.
        eng::Object& shooter =
            Tarvo::fixtures::MakeCharacterInCode(world, "shooter", {}, kPlayerLayer).GetObject();
        eng::Object& gun = world.CreateObject("gun", &shooter);
        gun.SetPosition({0, 1.2f, 0});
        weapon = gun.AddComponent<Tarvo::Weapon>();
        weapon->muzzleTransform = &gun;
        weapon->_settings = content.LoadAsset<Tarvo::WeaponSettings>("Weapons/Pistol");

        world.Frame(kFrame);  // first frame: the pools fill
        // Hits keep coming every frame: the bullets take no life, so no one dies out of the fight.
        for (eng::Object* o : poolsObject.Children())
            if (auto* b = o->GetComponent<Tarvo::Bullet>()) b->damages = 0;
    }

    void Shoot() {
        // Aim 8 units ahead, a little up to make up for the fall, across the row.
        float x = -3.0f + 6.0f * float(lane) / float(kLanes - 1);
        lane = (lane + 5) % kLanes;
        weapon->Shoot({x, 0.1f, 8.0f}, false);
    }

    void Frame() {
        if (shooting)
            for (int i = 0; i < kShotsPerFrame; ++i) Shoot();
        world.Frame(kFrame);
    }

    int LiveBullets() const {
        int live = 0;
        for (eng::Object* o : pools->GetObject().Children())
            if (o->ActiveSelf() && o->GetComponent<Tarvo::Bullet>()) ++live;
        return live;
    }

    // Where one shot allocates, step by step.
    void ReportShotAllocations() {
        eng::Object* bullet = nullptr;
        long spawn = AllocationsDuring([&] {
            bullet = pools->SpawnFromPool("Bullet", {0, 1.2f, 0}, eng::Quat::Identity());
        });
        long deactivate = AllocationsDuring([&] { bullet->SetActive(false); });
        long activate = AllocationsDuring([&] { bullet->SetActive(true); });
        long init = AllocationsDuring([&] { bullet->GetComponent<Tarvo::Bullet>()->Init(); });
        long shoot = AllocationsDuring([&] { Shoot(); });
        // The shot's body is rebuilt by the physics on its next step, so count the frames after it.
        long joinFrames = AllocationsDuring([&] {
            world.Frame(kFrame);
            world.Frame(kFrame);
        });
        long shotFrames = AllocationsDuring([&] {
            Shoot();
            world.Frame(kFrame);
            world.Frame(kFrame);
        });
        std::printf(
            "allocations: SpawnFromPool %ld (Object::SetActive false %ld, true %ld), Bullet::Init %ld, "
            "Weapon::Shoot %ld; the next two frames, as those two bodies join the physics, %ld; "
            "one more shot and two frames %ld\n",
            spawn, deactivate, activate, init, shoot, joinFrames, shotFrames);
    }

private:
    std::vector<Brantik::Pool> GamePools() {
        std::ifstream in(content.Root() / "scenes" / "Game.json");
        nlohmann::json scene = nlohmann::json::parse(in, nullptr, true, true);
        std::vector<Brantik::Pool> out;
        for (const auto& object : scene["objects"]) {
            if (!object.contains("components")) continue;
            for (const auto& component : object["components"]) {
                if (component["type"] != "PoolManager") continue;
                for (const auto& p : component["pools"]) {
                    Brantik::Pool pool;
                    pool.tag = p["tag"];
                    std::string error, name = p["pooledTemplate"];
                    pool.pooledTemplate = {name, content.FindTemplate(name, error)};
                    pool.size = p["size"];
                    out.push_back(pool);
                }
            }
        }
        return out;
    }

    void MakeCharacter(float x, float z) {
        Tarvo::fixtures::MakeCharacterInCode(world, "enemy", {x, 0, z}, kEnemyLayer);
    }
    void MakeBox(int layer, eng::Vec3 at, eng::Vec3 size) {
        eng::Object& box = world.CreateObject("box");
        box.SetLayer(layer);
        box.SetPosition(at);
        box.AddComponent<eng::BoxCollider>()->SetSize(size);
    }

    bool shooting;
    eng::ContentLibrary content{Tarvo::DefaultContentFolder()};
    eng::World world;
    Brantik::PoolManager* pools = nullptr;
    Tarvo::Weapon* weapon = nullptr;
    int lane = 0;
};

struct Measured {
    double secondsPerFrame = 0;
    double allocsPerFrame = 0;
};

Measured Measure(benchmark::State& state, BulletFight& fight) {
    long allocationsBefore = Allocations();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) fight.Frame();
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long allocations = Allocations() - allocationsBefore;
    // The last run is the measured one; earlier ones only sized it.
    Measured m{seconds / double(state.iterations()), double(allocations) / double(state.iterations())};
    state.counters["budget_share"] = m.secondsPerFrame / kFrame;
    state.counters["allocs_per_frame"] = m.allocsPerFrame;
    state.counters["live_bullets"] = fight.LiveBullets();
    return m;
}

// One world at a time: the pool manager is reached through its single instance.
std::unique_ptr<BulletFight> gWorld;
bool gWorldShoots = false;
Measured gFightFigures, gIdleFigures;

BulletFight& WarmWorld(bool shooting) {
    if (!gWorld || gWorldShoots != shooting) {
        gWorld.reset();
        gWorld = std::make_unique<BulletFight>(shooting);
        gWorldShoots = shooting;
        for (int i = 0; i < 600; ++i) gWorld->Frame();  // warm-up: every pool copy used, every list grown
    }
    return *gWorld;
}

}  // namespace

int main(int argc, char** argv) {
    Tarvo::flow::RegisterTypes();
    eng::Log::SetEchoToStderr(false);
    benchmark::RegisterBenchmark("bullets_frame",
                                 [](benchmark::State& s) { gFightFigures = Measure(s, WarmWorld(true)); })
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("idle_frame",
                                 [](benchmark::State& s) {
                                     if (gWorld && gWorldShoots) {
                                         std::printf("live bullets %d\n", gWorld->LiveBullets());
                                         gWorld->ReportShotAllocations();
                                     }
                                     gIdleFigures = Measure(s, WarmWorld(false));
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(1.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gWorld.reset();

    std::printf("figure bullets_frame_budget_share %.4f\n", gFightFigures.secondsPerFrame / kFrame);
    std::printf("figure bullets_frame_allocs %.0f\n", gFightFigures.allocsPerFrame);
    std::printf("figure bullets_vs_idle_ratio %.2f\n",
                gFightFigures.secondsPerFrame / std::max(gIdleFigures.secondsPerFrame, 1e-12));
    return 0;
}
