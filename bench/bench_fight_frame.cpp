// One slow-motion fight frame of the engine's effect services, through World::Frame(1/60): 200 live
// tweens on objects (game and real time), 4 particle systems of 200 live particles each, a feedback
// player ramping the time scale in and out with a shake and a sound, the headless audio mix, 10
// mannequins on the humanoid controller kept cross-fading, and the main camera blending between two
// virtual cameras that take turns every second.
// Prints the cost of a frame as a share of a 60 Hz frame (budget: at most 0.02) and the heap
// allocations per frame after warm-up (budget: 0), counted by the global operator new below.
// Ends with the figure lines fight_frame_budget_share and fight_frame_allocs.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "platform/anim/Animator.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/fx/ParticleService.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/tween/TweenService.h"
#include "platform/tween/Tweens.h"
#include "tests/support/AllocationCounter.h"

namespace {
std::atomic<long> gAllocations{0};
}

TARVO_COUNT_ALLOCATIONS(gAllocations.fetch_add(1, std::memory_order_relaxed))

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCharacters = 10;
constexpr int kFireEvery = 20;        // frames between shots of one character
constexpr int kAimToggleEvery = 150;  // frames between raising and lowering the weapon
constexpr int kCameraSwitchEvery = 60;

// What the measured frames held, summed per frame.
struct Held {
    long frames = 0;
    long fadingCharacters = 0;
    long blendingFrames = 0;
};

class FightFrame {
public:
    FightFrame() {
        std::string error;
        if (!content.LoadIndex(error)) std::fprintf(stderr, "content: %s\n", error.c_str());
        world.SetContent(&content);
        world.Reserve(1024, 4096);
        eng::Object& arena = world.CreateObject("arena");

        // 200 tweens: enemies sliding and bobbing in game time, UI-like pulses in real time, values.
        for (int i = 0; i < 100; ++i) {
            eng::Object& enemy = world.CreateObject("enemy", &arena);
            enemy.SetPosition({float(i % 10), 0, float(i / 10)});
            eng::tweens::Move(enemy, enemy.Position() + eng::Vec3{0, 0, 3}, 1.5f)
                .SetLoops(-1, eng::LoopType::Yoyo);
        }
        for (int i = 0; i < 50; ++i) {
            eng::Object& marker = world.CreateObject("marker", &arena);
            eng::tweens::Scale(marker, 1.3f, 0.4f).SetLoops(-1, eng::LoopType::Yoyo).SetUpdate(true);
        }
        values.resize(50);
        for (int i = 0; i < 50; ++i) {
            float* v = &values[size_t(i)];
            eng::tweens::Float(
                arena, [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.8f)
                .SetLoops(-1, eng::LoopType::Restart)
                .SetEase(eng::EaseType::InOutSine);
        }

        // Four effects capped at 200 live particles each, their emitters swinging through the arena.
        eng::ParticleSystemSettings sparks;
        sparks.maxParticles = 200;
        sparks.rateOverTime = 1000;
        sparks.startLifetime = eng::MinMaxFloat::Range(0.8f, 1.2f);
        sparks.simulationSpace = eng::SimulationSpace::World;
        sparks.gravityModifier = 0.5f;
        sparks.sizeOverLifetime = {{0, 1}, {1, 0}};
        sparks.colorOverLifetime = {{0, eng::Color::White()}, {1, eng::Color::Clear()}};
        for (int i = 0; i < 4; ++i) {
            eng::Object& emitter = world.CreateObject("sparks", &arena);
            emitter.SetPosition({float(i) * 2, 1, 0});
            emitter.AddComponent<eng::ParticleSystemComponent>()->SetSettings(sparks);
            particleEmitters.push_back(&emitter);
        }

        // The slow-motion feedback of a kill: ramp to 0.2, hold, ramp back, with a shake and a shot.
        clip = std::make_unique<eng::AudioClip>("shot", std::vector<float>(eng::kAudioSampleRate / 2, 0.1f));
        eng::Object& fx = world.CreateObject("mmKill", &arena);
        auto* shot = fx.AddComponent<eng::AudioSourceComponent>();
        shot->SetClip(clip.get());
        player = fx.AddComponent<eng::FeedbackPlayer>();
        eng::FeedbackEffect slow;
        slow.kind = eng::FeedbackKind::TimeScale;
        slow.timeScale = 0.2f;
        slow.rampIn = 0.15f;
        slow.hold = 0.8f;
        slow.rampOut = 0.4f;
        slow.ease = eng::EaseType::InOutQuad;
        eng::FeedbackEffect shake;
        shake.kind = eng::FeedbackKind::CameraShake;
        shake.delay = 0.05f;
        eng::FeedbackEffect sound;
        sound.kind = eng::FeedbackKind::Sound;
        sound.sound = shot;
        player->effects = {slow, shake, sound};
        player->Play();

        // Ten mannequins in a row, aiming and shooting out of step with each other.
        for (int i = 0; i < kCharacters; ++i) {
            eng::Object* body = content.Instantiate(world, "Characters/Mannequin", &arena);
            if (!body || !(characters[i] = body->GetComponent<eng::Animator>())) {
                std::fprintf(stderr, "content: no animated Characters/Mannequin\n");
                std::exit(1);
            }
            body->SetPosition({float(i) * 1.5f - 7, 0, 6});
        }

        // The main camera and two rigs it blends between: an orbit round the first mannequin and a
        // fixed offset behind the last, both damped so they keep moving during a blend.
        world.CreateObject("MainCamera", &arena).AddComponent<eng::MainCamera>();
        for (int i = 0; i < 2; ++i) {
            eng::Object& rig = world.CreateObject(i == 0 ? "cmOrbit" : "cmBehind", &arena);
            auto* cam = rig.AddComponent<eng::VirtualCamera>();
            eng::Object* target = &characters[i == 0 ? 0 : kCharacters - 1]->GetObject();
            cam->follow = target;
            cam->lookAt = target;
            cam->body = i == 0 ? eng::CameraBody::Orbit : eng::CameraBody::FixedOffset;
            cam->headingBias = 30;
            cam->positionDamping = 0.3f;
            cam->aimDamping = 0.2f;
            cam->blendTime = 1.0f;
            cameras[i] = cam;
        }
        brain = &eng::CameraBrain::Of(world);
    }

    void Frame() {
        // A new kill as soon as the last slow motion is over, so the ramps never stop.
        if (!player->IsPlaying()) player->Play();
        DriveCharacters();
        // Re-activating the rig that is not live makes it the newest, so the brain blends to it.
        if (frame % kCameraSwitchEvery == 0) {
            eng::Object& next = cameras[nextCamera]->GetObject();
            next.SetActive(false);
            next.SetActive(true);
            nextCamera ^= 1;
        }
        ++frame;
        world.Frame(kFrame);
        if (counting) Count();
    }

    void StartCounting() {
        held = {};
        counting = true;
    }
    const Held& Counted() const { return held; }

    int LiveTweens() { return int(eng::TweenService::Of(world).System().ActiveCount()); }
    int LiveParticles() { return eng::ParticleService::Of(world).ParticleCount(); }

private:
    // Each mannequin raises its weapon, shoots every kFireEvery frames (shot into shot, shot back to
    // aim) and lowers it again (aim to idle to a stand pose), staggered so fades overlap.
    void DriveCharacters() {
        for (int i = 0; i < kCharacters; ++i) {
            long f = frame + i * 7;
            if (f % kAimToggleEvery == 0)
                characters[i]->SetBool("FireAimIdle", (f / kAimToggleEvery) % 3 != 2);
            if (f % kFireEvery == 0) characters[i]->SetTrigger("Fire");
        }
    }

    void Count() {
        ++held.frames;
        for (eng::Animator* a : characters)
            if (eng::AnimController* c = a->Controller(); c && c->IsInTransition()) ++held.fadingCharacters;
        if (brain->IsBlending()) ++held.blendingFrames;
    }

    eng::ContentLibrary content{Tarvo::DefaultContentFolder()};
    eng::World world;
    std::vector<float> values;
    std::vector<eng::Object*> particleEmitters;
    std::unique_ptr<eng::AudioClip> clip;
    eng::FeedbackPlayer* player = nullptr;
    eng::Animator* characters[kCharacters] = {};
    eng::VirtualCamera* cameras[2] = {};
    eng::CameraBrain* brain = nullptr;
    int nextCamera = 0;
    long frame = 0;
    bool counting = false;
    Held held;
};

FightFrame* gFight = nullptr;
double gSecondsPerFrame = 0;
double gAllocsPerFrame = 0;

void FightFrameBench(benchmark::State& state) {
    gFight->StartCounting();
    long allocationsBefore = gAllocations.load();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) gFight->Frame();
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long allocations = gAllocations.load() - allocationsBefore;
    // The last run is the measured one; earlier ones only sized it.
    gSecondsPerFrame = seconds / double(state.iterations());
    gAllocsPerFrame = double(allocations) / double(state.iterations());
    state.counters["budget_share"] = gSecondsPerFrame / kFrame;
    state.counters["allocs_per_frame"] = gAllocsPerFrame;
    state.counters["tweens"] = gFight->LiveTweens();
    state.counters["particles"] = gFight->LiveParticles();
}

}  // namespace

int main(int argc, char** argv) {
    eng::Log::SetEchoToStderr(false);
    FightFrame fight;
    gFight = &fight;
    // Warm-up: particles reach their caps, every lazily made service and list exists, and each
    // mannequin has been through every state it is driven into (the aim cycle is 450 frames).
    for (int i = 0; i < 600; ++i) fight.Frame();

    benchmark::RegisterBenchmark("fight_frame", FightFrameBench)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Held& held = fight.Counted();
    double frames = double(held.frames > 0 ? held.frames : 1);
    std::printf("live tweens %d, live particles %d\n", fight.LiveTweens(), fight.LiveParticles());
    std::printf("characters cross-fading per frame %.2f of %d, camera blending in %.0f%% of frames\n",
                double(held.fadingCharacters) / frames, kCharacters,
                100.0 * double(held.blendingFrames) / frames);
    std::printf("figure fight_frame_budget_share %.4f\n", gSecondsPerFrame / kFrame);
    std::printf("figure fight_frame_allocs %.0f\n", gAllocsPerFrame);
    return 0;
}
