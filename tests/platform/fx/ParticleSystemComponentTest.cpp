// Particle systems on objects: settings from code, inline content or an asset; play on awake when
// live; simulated each frame on the game clock at the object's world pose; listed for the renderer.

#include "FxFixture.h"
#include "platform/fx/ParticleService.h"
#include "platform/fx/ParticleSystemComponent.h"

namespace {

using eng::ParticleSystemComponent;
using fx_test::kFrame;

// One burst of `count` still particles at the start of a cycle, living `lifetime` seconds.
eng::ParticleSystemSettings Burst(int count, float lifetime, bool playOnAwake = true) {
    eng::ParticleSystemSettings s;
    // These values make the counts exact. Nothing is emitted but the burst, the cycle does not
    // repeat, and the limit of 200 is above any burst used here. Zero speed from a point leaves
    // each particle exactly where it was born.
    s.duration = 1;
    s.looping = false;
    s.playOnAwake = playOnAwake;
    s.rateOverTime = 0;
    s.bursts = {{0.0f, count}};
    s.startLifetime = eng::MinMaxFloat::Constant(lifetime);
    s.startSpeed = eng::MinMaxFloat::Constant(0);
    s.shape.type = eng::ShapeType::Point;
    s.maxParticles = 200;
    return s;
}

// The emitter is a child of the holder, so tests can move or deactivate it through its parent, as
// happens to effects attached to larger objects.
class ParticleComponentTest : public fx_test::FxFixture {
protected:
    eng::Object& holder = world.CreateObject("holder");
    eng::Object& emitter = world.CreateObject("emitter", &holder);

    ParticleSystemComponent& Add(eng::Object& o, const eng::ParticleSystemSettings& s) {
        auto* c = o.AddComponent<ParticleSystemComponent>();
        c->SetSettings(s);
        return *c;
    }
    // The service's own list of live systems, which the renderer draws from. It is fetched anew at
    // each call and read after every change.
    const std::vector<ParticleSystemComponent*>& Live() { return eng::ParticleService::Of(world).Systems(); }
};

TEST_F(ParticleComponentTest, CountsAndLifetimesFollowTheGameClock) {
    auto& sparks = Add(emitter, Burst(50, 1.0f));
    // A live system plays as soon as it has its settings, but its particles are born in the first
    // frame.
    EXPECT_TRUE(sparks.IsPlaying());
    EXPECT_EQ(sparks.StartLifetime().max, 1.0f);
    Frames(1);
    EXPECT_EQ(sparks.ParticleCount(), 50);

    // In slow motion the particles age by game time: ten real frames at 0.1 are half of one.
    eng::Time::SetTimeScale(0.1f);
    // Ten frames at 0.1 add 0.05 s to the first frame's 0.05 s.
    Frames(10);
    EXPECT_EQ(sparks.ParticleCount(), 50);
    eng::Time::SetTimeScale(1.0f);
    Frames(17);  // 0.95 s of game time in all
    EXPECT_EQ(sparks.ParticleCount(), 50);
    // Two more frames bring the game time to 1.05 s, past the lifetime of 1 s. The cycle of 1 s is
    // over as well, so the system no longer plays.
    Frames(2);
    EXPECT_EQ(sparks.ParticleCount(), 0);
    EXPECT_FALSE(sparks.IsPlaying());

    // The new lifetime applies to the particles born by the next Play(). They are 0.15 s old after
    // three frames and still there, and at 0.25 s after five they are gone.
    sparks.SetStartLifetime(eng::MinMaxFloat::Constant(0.2f));
    sparks.Play();
    Frames(1);
    EXPECT_EQ(sparks.ParticleCount(), 50);
    Frames(2);
    EXPECT_EQ(sparks.ParticleCount(), 50);
    Frames(2);
    EXPECT_EQ(sparks.ParticleCount(), 0);
}

TEST_F(ParticleComponentTest, ParticlesAreBornAtTheObjectsWorldPose) {
    holder.SetPosition({10, 0, 0});
    emitter.SetLocalPosition({0, 2, 0});
    auto& sparks = Add(emitter, Burst(5, 1.0f));
    Frames(1);
    ASSERT_EQ(sparks.Positions().size(), 5u);
    // The parent's x of 10 and the local y of 2 add up to the world position. Exact comparison
    // works because the particles do not move.
    for (eng::Vec3 p : sparks.Positions()) EXPECT_EQ(p, (eng::Vec3{10, 2, 0}));
    // Positions, colours and sizes are parallel lists with one entry per particle.
    EXPECT_EQ(sparks.Colors().size(), 5u);
    EXPECT_EQ(sparks.Sizes().size(), 5u);
}

TEST_F(ParticleComponentTest, PlaysWhenLiveAndClearsWhenDeactivated) {
    // Under an inactive parent neither system is live, so nothing is listed and play on awake has
    // to wait.
    holder.SetActive(false);
    auto& awake = Add(emitter, Burst(20, 5.0f));
    auto& manual = Add(emitter, Burst(20, 5.0f, false));
    EXPECT_TRUE(Live().empty());
    EXPECT_FALSE(awake.IsPlaying());

    holder.SetActive(true);
    // The list holds live systems whether they play or not, so the manual one is on it too.
    EXPECT_EQ(Live().size(), 2u);
    Frames(1);
    EXPECT_EQ(awake.ParticleCount(), 20);
    EXPECT_EQ(manual.ParticleCount(), 0);
    manual.Play();
    Frames(1);
    EXPECT_EQ(eng::ParticleService::Of(world).ParticleCount(), 40);

    manual.Stop();  // stops emitting; the living stay
    Frames(1);
    EXPECT_EQ(manual.ParticleCount(), 20);
    EXPECT_FALSE(manual.IsPlaying());

    holder.SetActive(false);
    EXPECT_TRUE(Live().empty());
    // Unlike Stop(), deactivation removes the living particles at once.
    EXPECT_EQ(awake.ParticleCount(), 0);

    // Destroying a live system takes it off the list before the renderer could see it dangle.
    holder.SetActive(true);
    world.Destroy(emitter);
    Frames(1);
    EXPECT_TRUE(Live().empty());
}

TEST(ParticleContent, SettingsInlineOrFromAnAssetWithWarningsNamingFileAndField) {
    fx_test::ContentFolder folder;
    folder.Write("assets/fx/Smoke.json", R"({"type": "ParticleEffect",
        "settings": {"emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 7}]}, "startLifetime": 2}})");
    // "lifetime" is not a setting, so it is the one warning expected. Its path first leads to the
    // settings block in the scene and then names the field inside it. The real "startLifetime" is
    // given here as a range, and in the asset as a single number.
    folder.Write("scenes/Fx.json", R"({"objects": [
        {"name": "sparks", "components": [{"type": "ParticleSystem",
            "settings": {"emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 12}]}, "looping": false,
                         "startLifetime": {"min": 0.5, "max": 1.5}, "lifetime": 3}}]},
        {"name": "smoke", "components": [{"type": "ParticleSystem", "effect": "fx/Smoke"}]}]})");
    eng::ContentLibrary library(folder.root);
    eng::World world;
    world.SetContent(&library);
    eng::LogCapture log;
    eng::Log::SetEchoToStderr(false);
    ASSERT_NE(library.LoadScene(world, "Fx"), nullptr);
    eng::Log::SetEchoToStderr(true);

    EXPECT_TRUE(log.HasWarningContaining("scenes/Fx.json: /objects/0/components/0/settings: /lifetime"))
        << testing::PrintToString(log.Warnings());
    EXPECT_EQ(log.Warnings().size(), 1u) << testing::PrintToString(log.Warnings());
    auto* sparks = world.Scenes()[0]->FindRoot("sparks")->GetComponent<ParticleSystemComponent>();
    auto* smoke = world.Scenes()[0]->FindRoot("smoke")->GetComponent<ParticleSystemComponent>();
    ASSERT_TRUE(sparks && smoke);
    EXPECT_EQ(sparks->StartLifetime().min, 0.5f);
    EXPECT_EQ(sparks->StartLifetime().max, 1.5f);
    EXPECT_EQ(smoke->StartLifetime().max, 2.0f);
    // Neither effect sets playOnAwake, so this also shows that loaded systems play by default;
    // their bursts at time 0 arrive in the first frame.
    world.Frame(kFrame);
    EXPECT_EQ(sparks->ParticleCount(), 12);
    EXPECT_EQ(smoke->ParticleCount(), 7);
}

}  // namespace
