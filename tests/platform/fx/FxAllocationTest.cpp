// Playing effects allocates nothing once the level is loaded: every allocation of this test binary
// is counted, and the window of interest is checked.

#include <atomic>
#include <cstdlib>
#include <new>

#include "FxFixture.h"
#include "platform/camera/CameraShake.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "tests/support/AllocationCounter.h"

namespace {
// Atomic because allocations on other threads are counted as well.
std::atomic<long> allocations{0};
}

// Relaxed order is enough: only the number matters, and no other data is published through it.
TARVO_COUNT_ALLOCATIONS(allocations.fetch_add(1, std::memory_order_relaxed))

namespace {

using eng::FeedbackEffect;
using eng::FeedbackKind;

using FxAllocation = fx_test::FxFixture;

TEST_F(FxAllocation, PlayingAFeedbackOfEveryKindAllocatesNothing) {
    eng::Object& o = world.CreateObject("fx");
    eng::ParticleSystemSettings burst;
    burst.playOnAwake = false;
    burst.looping = false;
    burst.duration = 0.2f;
    // 100 a second for 0.2 s adds about 20 particles to the burst of 50, which stays below the
    // limit of 100.
    burst.rateOverTime = 100;
    burst.bursts = {{0, 50}};
    burst.maxParticles = 100;
    auto* sparks = o.AddComponent<eng::ParticleSystemComponent>();
    sparks->SetSettings(burst);
    eng::AudioClip clip("hit", std::vector<float>(4800, 0.1f));
    auto* sound = o.AddComponent<eng::AudioSourceComponent>();
    sound->SetClip(&clip);
    auto* player = o.AddComponent<eng::FeedbackPlayer>();

    FeedbackEffect effects[5];
    effects[0].kind = FeedbackKind::TimeScale;
    // The time scale effect is the longest of the five at 0.3 s, or six frames, so ten frames see
    // a play through to its end.
    effects[0].rampIn = effects[0].rampOut = 0.1f;
    effects[0].hold = 0.1f;
    effects[1].kind = FeedbackKind::CameraShake;
    effects[1].delay = 0.05f;
    effects[2].kind = FeedbackKind::Particles;
    effects[2].particles = sparks;
    effects[3].kind = FeedbackKind::Sound;
    effects[3].sound = sound;
    effects[3].delay = 0.1f;
    effects[4].kind = FeedbackKind::Haptic;
    player->effects.assign(std::begin(effects), std::end(effects));

    // The first play and its frames make the services and fill the pools.
    player->Play();
    Frames(20);
    // The count must start from an idle player; otherwise the first measured play would differ
    // from the later ones.
    ASSERT_FALSE(player->IsPlaying());

    long before = allocations.load();
    // Each round covers a full play, a stop after its end and an immediate replay. No checks are
    // made inside the loop, since the test framework may allocate for its own messages and would
    // be counted too.
    for (int round = 0; round < 3; ++round) {
        player->Play();
        Frames(10);
        player->Stop();
        player->Play();
        Frames(10);
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
