// The engine's frame with many components: 1,000 objects with 10 components each (5 move their
// object every frame, 1 works each physics step, 4 have no per-frame hook; every tenth object also
// keeps a routine going), beside the same objects without components. Reports the cost per component
// per frame and the heap allocations per frame after warm-up (budget: 0), counted by the global
// operator new below. Ends with the figure lines component_ns and frame_allocs.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/RegisterTypes.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "tests/support/AllocationCounter.h"

// The counting operator new is malloc underneath, which GCC takes for a mismatch when it inlines a
// delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

TARVO_COUNT_ALLOCATIONS(gAllocations.fetch_add(1, std::memory_order_relaxed))

namespace {

constexpr int kObjects = 1000;
constexpr int kComponentsPerObject = 10;
constexpr int kComponents = kObjects * kComponentsPerObject;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 10;

float gSink = 0;

struct Mover : eng::Component {
    void OnUpdate() override {
        eng::Object& o = GetObject();
        o.SetLocalPosition(o.LocalPosition() + eng::Vec3{0.001f, 0, 0});
        gSink += o.Position().x;
    }
};
struct Stepper : eng::Component {
    eng::Vec3 velocity{0, 0, 1};
    void OnPhysicsStep() override {
        eng::Object& o = GetObject();
        o.SetLocalPosition(o.LocalPosition() + velocity * eng::Time::DeltaTime());
    }
};
struct Idle : eng::Component {
    int value = 0;
};
struct Ticker : eng::Component {
    float elapsed = 0;
    void OnCreate() override {
        StartRoutine([this](float dt) {
            elapsed += dt;
            return true;
        });
    }
};

void Populate(eng::World& world, bool withComponents) {
    world.Reserve(1024, kComponents);
    for (int i = 0; i < kObjects; ++i) {
        eng::Object& o = world.CreateObject("object");
        o.SetLocalPosition({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
        if (!withComponents) continue;
        for (int m = 0; m < 5; ++m) o.AddComponent<Mover>();
        o.AddComponent<Stepper>();
        for (int k = 0; k < 4; ++k) o.AddComponent<Idle>();
        if (i % 10 == 0) o.AddComponent<Ticker>();
    }
}

struct Result {
    double secondsPerFrame = 0;
    double allocsPerFrame = 0;
};
Result gEmpty, gFull;

void RunFrames(benchmark::State& state, bool withComponents, Result& out) {
    eng::World world;
    Populate(world, withComponents);
    for (int i = 0; i < kWarmUpFrames; ++i) world.Frame(kFrame);
    long allocsBefore = gAllocations.load();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) world.Frame(kFrame);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long allocs = gAllocations.load() - allocsBefore;
    double frames = static_cast<double>(state.iterations());
    out.secondsPerFrame = seconds / frames;
    out.allocsPerFrame = static_cast<double>(allocs) / frames;
    state.counters["allocs_per_frame"] = out.allocsPerFrame;
    benchmark::DoNotOptimize(gSink);
}

void BM_EmptyFrame(benchmark::State& state) {
    RunFrames(state, false, gEmpty);
}
void BM_ComponentFrame(benchmark::State& state) {
    RunFrames(state, true, gFull);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComponentFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    eng::RegisterTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double componentNs = (gFull.secondsPerFrame - gEmpty.secondsPerFrame) * 1e9 / kComponents;
    std::printf("empty frame %.1f us, frame with %d components %.1f us\n", gEmpty.secondsPerFrame * 1e6,
                kComponents, gFull.secondsPerFrame * 1e6);
    std::printf("figure component_ns %.2f\n", componentNs);
    std::printf("figure frame_allocs %.0f\n", gFull.allocsPerFrame);
    return 0;
}
