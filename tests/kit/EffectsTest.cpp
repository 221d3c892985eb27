// Effects restart on demand, and a dying effect plays its sound once per frame of deaths.

#include <gtest/gtest.h>

#include "kit/FXManager.h"
#include "kit/Sounds.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/fx/ParticleSystemComponent.h"

namespace Brantik {
namespace {

eng::ParticleSystemComponent& AddBurst(eng::Object& o, int count, float lifetime) {
    auto* ps = o.AddComponent<eng::ParticleSystemComponent>();
    eng::ParticleSystemSettings s;
    s.looping = false;
    s.playOnAwake = false;
    s.duration = 1;
    s.rateOverTime = 0;
    s.bursts = {{0.0f, count}};
    s.startLifetime = eng::MinMaxFloat(lifetime);
    ps->SetSettings(s);
    return *ps;
}

TEST(EffectsTest, PlayFXRestartsTheDirectChildrensSystemsWhenTheEffectHasNone) {
    eng::World world;
    eng::Object& fx = world.CreateObject("FX_Impact");
    eng::Object& a = world.CreateObject("sparks", &fx);
    eng::Object& b = world.CreateObject("smoke", &fx);
    eng::Object& deep = world.CreateObject("deep", &a);
    auto& psA = AddBurst(a, 5, 1);
    auto& psB = AddBurst(b, 5, 1);
    auto& psDeep = AddBurst(deep, 5, 1);
    FXManager::PlayFX(&fx);
    EXPECT_TRUE(psA.IsPlaying());
    EXPECT_TRUE(psB.IsPlaying());
    EXPECT_FALSE(psDeep.IsPlaying()) << "grandchildren are not searched";

    // An effect with its own system restarts that one only.
    psA.Stop();
    FXManager::PlayFX(&a);
    EXPECT_TRUE(psA.IsPlaying());
    EXPECT_FALSE(psDeep.IsPlaying());
}

TEST(EffectsTest, ADyingEffectPlaysItsSoundOncePerFrameInWhichParticlesDie) {
    eng::Log::SetEchoToStderr(false);
    eng::World world;
    eng::Object& fx = world.CreateObject("FX_Glass");
    auto& ps = AddBurst(fx, 3, 0.2f);
    auto* source = fx.AddComponent<eng::AudioSourceComponent>();
    source->SetClip("tap");
    fx.AddComponent<Tarvo::PlaySoundOnFXDeath>();
    ps.Play();
    // Particles move after the frame's updates, so the sound hears of a death one frame later.
    world.Frame(0.01f);
    world.Frame(0.01f);
    ASSERT_EQ(ps.ParticleCount(), 3);
    EXPECT_FALSE(source->IsPlaying()) << "the count rose: no sound";
    world.Frame(0.3f);  // all three die within this one frame
    ASSERT_EQ(ps.ParticleCount(), 0);
    world.Frame(0.01f);
    EXPECT_TRUE(source->IsPlaying()) << "one sound for the frame of the deaths";
    source->Stop();
    world.Frame(0.01f);
    EXPECT_FALSE(source->IsPlaying()) << "nothing died since";
    eng::Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace Brantik
