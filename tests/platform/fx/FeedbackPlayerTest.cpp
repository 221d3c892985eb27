// Feedback players: time-scale ramps on the real clock, stopping, the instant effects after their
// delays, targets that die first, and loading from content.

#include "FxFixture.h"
#include "platform/camera/CameraShake.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/fx/ParticleSystemComponent.h"

namespace {

using eng::FeedbackEffect;
using eng::FeedbackKind;
using eng::FeedbackPlayer;
using fx_test::kFrame;

// Builds an effect lasting rampIn + hold + rampOut real seconds. It goes from whatever the scale
// is at its start to `scale`, and then to `end`, which is normal speed unless given.
FeedbackEffect SlowMotion(float scale, float rampIn, float hold, float rampOut, float end = 1.0f) {
    FeedbackEffect e;
    e.kind = FeedbackKind::TimeScale;
    e.timeScale = scale;
    e.rampIn = rampIn;
    e.hold = hold;
    e.rampOut = rampOut;
    e.endTimeScale = end;
    return e;
}

// Fills in only the kind and the delay. The caller sets the target the kind needs, such as object,
// particles or sound.
FeedbackEffect Instant(FeedbackKind kind, float delay) {
    FeedbackEffect e;
    e.kind = kind;
    e.delay = delay;
    return e;
}

// The player sits on an active object of its own, so it can be deactivated or have targets
// destroyed around it without touching the rest of the world. A test fills player.effects, calls
// Play() and steps frames of 0.05 s, which makes a delay or ramp of 0.1 s two frames long.
class FeedbackTest : public fx_test::FxFixture {
protected:
    eng::Object& holder = world.CreateObject("feedbacks");
    FeedbackPlayer& player = *holder.AddComponent<FeedbackPlayer>();

    // Recorded pulses are kept globally, so those of an earlier test would spoil the counts.
    void SetUp() override { eng::Haptics::ClearRecorded(); }
};

TEST_F(FeedbackTest, TimeScaleRampsInHoldsAndRampsOutOnTheRealClock) {
    struct Case {
        const char* name;
        FeedbackEffect effect;
        // The frame numbers count from Play(), not from the previous entry; the loop below steps
        // only the difference.
        std::vector<std::pair<int, float>> framesToScale;  // after N frames of 0.05 real seconds
    };
    // The delay takes two frames and the hold two more. With no ramps the scale jumps to 0.5 at
    // frame 2 and back to 1 once the hold is over.
    FeedbackEffect delayed = SlowMotion(0.5f, 0.0f, 0.1f, 0.0f);
    delayed.delay = 0.1f;
    // InQuad squares the progress: after one of four frames it is 0.25 * 0.25 = 0.0625, so the
    // scale is 1 - 0.0625 = 0.9375, and halfway it is 1 - 0.25 = 0.75. The end is 0 as well, so
    // the scale then stays there.
    FeedbackEffect eased = SlowMotion(0.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    eased.ease = eng::EaseType::InQuad;
    // In the first case the ramp in takes four frames, 0.2 lower each: 0.8, 0.6, 0.4, 0.2. The
    // hold lasts six frames, to frame 10. The ramp out takes ten, 0.08 higher each: 0.36 at frame
    // 12, 0.6 at 15, and 1 from frame 20. The second case has no ramp in, so Play() itself must
    // set 0.1, and it then climbs by 0.1 a frame from frame 2 to 0.5.
    const Case cases[] = {
        {"linear to an end of 1",
         SlowMotion(0.2f, 0.2f, 0.3f, 0.5f),
         {{0, 1.0f},
          {1, 0.8f},
          {2, 0.6f},
          {4, 0.2f},
          {8, 0.2f},
          {10, 0.2f},
          {12, 0.36f},
          {15, 0.6f},
          {21, 1.0f}}},
        {"to a given end",
         SlowMotion(0.1f, 0.0f, 0.1f, 0.2f, 0.5f),
         {{0, 0.1f}, {2, 0.1f}, {4, 0.3f}, {7, 0.5f}}},
        {"after a delay, no ramps", delayed, {{1, 1.0f}, {2, 0.5f}, {3, 0.5f}, {5, 1.0f}}},
        {"eased", eased, {{1, 0.9375f}, {2, 0.75f}, {4, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A ramp starts from the current scale, and the cases do not all end at 1, so each one
        // begins from a reset.
        eng::Time::SetTimeScale(1.0f);
        player.effects = {c.effect};
        player.Play();
        EXPECT_TRUE(player.IsPlaying());
        int done = 0;
        for (auto [frame, scale] : c.framesToScale) {
            // An entry for frame 0 steps nothing and so checks what Play() did on its own.
            Frames(frame - done);
            done = frame;
            EXPECT_NEAR(eng::Time::TimeScale(), scale, 1e-4f) << "after " << frame << " frames";
        }
        Frames(2);
        EXPECT_FALSE(player.IsPlaying());
    }
}

TEST_F(FeedbackTest, StoppingMidRampLeavesTheTimeScaleWhereItIs) {
    // The ramp goes from 1 to 0.2 in eight frames, 0.1 each, so four frames reach 0.6.
    player.effects = {SlowMotion(0.2f, 0.4f, 1.0f, 0.4f)};
    player.Play();
    Frames(4);
    EXPECT_NEAR(eng::Time::TimeScale(), 0.6f, 1e-4f);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // Ten more frames would have finished the ramp; the scale must neither go on nor jump back to
    // 1.
    Frames(10);
    EXPECT_NEAR(eng::Time::TimeScale(), 0.6f, 1e-4f);

    // Playing again ramps from where it was left.
    player.Play();
    // The new ramp runs from 0.6 to 0.2, again over eight frames but only 0.05 each, so it stands
    // at 0.4 after four.
    Frames(4);
    EXPECT_NEAR(eng::Time::TimeScale(), 0.4f, 1e-4f);
    // So does deactivating the player.
    holder.SetActive(false);
    // Becoming active again must not resume the ramp that the deactivation stopped.
    holder.SetActive(true);
    Frames(4);
    EXPECT_NEAR(eng::Time::TimeScale(), 0.4f, 1e-4f);
}

TEST_F(FeedbackTest, InstantEffectsFireAfterTheirRealDelaysInSlowMotion) {
    eng::Object& flash = world.CreateObject("flash");
    flash.SetActive(false);
    eng::Object& crosshair = world.CreateObject("crosshair");
    auto* sparks = holder.AddComponent<eng::ParticleSystemComponent>();
    eng::ParticleSystemSettings burst;
    // With play on awake off, only the feedback can have started the particles when they are found
    // playing below.
    burst.playOnAwake = false;
    burst.rateOverTime = 0;
    burst.bursts = {{0, 9}};
    sparks->SetSettings(burst);
    eng::AudioClip clip("hit", std::vector<float>(48000, 0.1f));
    auto* sound = holder.AddComponent<eng::AudioSourceComponent>();
    sound->SetClip(&clip);

    FeedbackEffect show = Instant(FeedbackKind::SetActive, 0.0f);
    show.object = &flash;
    FeedbackEffect hide = Instant(FeedbackKind::SetActive, 0.25f);
    hide.object = &crosshair;
    hide.active = false;
    FeedbackEffect pulse = Instant(FeedbackKind::Haptic, 0.5f);
    pulse.haptic = eng::HapticKind::ImpactHeavy;
    FeedbackEffect shake = Instant(FeedbackKind::CameraShake, 0.25f);
    FeedbackEffect particles = Instant(FeedbackKind::Particles, 0.25f);
    particles.particles = sparks;
    FeedbackEffect hit = Instant(FeedbackKind::Sound, 0.5f);
    hit.sound = sound;
    // The effects run side by side, each delay counted from Play(), not from the end of the one
    // before. At a scale of 0.05 a delay of 0.25 s in game time would take 100 frames; on the real
    // clock it takes five.
    player.effects = {SlowMotion(0.05f, 0, 2, 0), show, hide, pulse, shake, particles, hit};
    player.Play();

    EXPECT_TRUE(flash.ActiveSelf());  // no delay: at once
    EXPECT_TRUE(crosshair.ActiveSelf());
    // Four frames are 0.2 s, just short of the 0.25 s delays, and the fifth reaches them. In the
    // same way the ninth frame, at 0.45 s, is still too early for the 0.5 s effects and the tenth
    // brings them.
    Frames(4);
    EXPECT_TRUE(crosshair.ActiveSelf());
    EXPECT_FALSE(sparks->IsPlaying());
    Frames(1);
    EXPECT_FALSE(crosshair.ActiveSelf());
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_TRUE(world.GetService<eng::CameraShake>().Active());
    Frames(4);
    EXPECT_TRUE(eng::Haptics::Recorded().empty());
    EXPECT_FALSE(sound->IsPlaying());
    Frames(1);
    ASSERT_EQ(eng::Haptics::Recorded().size(), 1u);
    EXPECT_EQ(eng::Haptics::Recorded()[0], eng::HapticKind::ImpactHeavy);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(player.IsPlaying());  // the slow motion holds for two seconds

    // Stopped, the pending activation never comes.
    player.effects.push_back(Instant(FeedbackKind::Haptic, 1.0f));
    player.Play();
    Frames(2);
    player.Stop();
    // 1.5 s would cover both the first pulse at 0.5 s and the added one at 1 s. The single
    // recorded pulse is still the one from the first play.
    Frames(30);
    EXPECT_EQ(eng::Haptics::Recorded().size(), 1u);
}

TEST_F(FeedbackTest, EffectsOnDestroyedObjectsDoNothing) {
    eng::Object& target = world.CreateObject("target");
    auto* sparks = target.AddComponent<eng::ParticleSystemComponent>();
    FeedbackEffect hide = Instant(FeedbackKind::SetActive, 0.1f);
    hide.object = &target;
    FeedbackEffect particles = Instant(FeedbackKind::Particles, 0.1f);
    particles.particles = sparks;
    player.effects = {hide, particles, Instant(FeedbackKind::Haptic, 0.1f)};
    player.Play();
    // The target goes after Play() has scheduled the effects but before their 0.1 s delay is over.
    // The haptic effect, which has no target, shows that the rest of the list still runs.
    world.Destroy(target);
    Frames(4);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(eng::Haptics::Recorded().size(), 1u);
    // References held by an effect read as null once their target is destroyed, so they cannot
    // dangle.
    EXPECT_EQ(player.effects[0].object, nullptr);
    EXPECT_EQ(player.effects[1].particles, nullptr);
}

TEST(FeedbackContent, LoadsEffectsWithReferencesAndWarnsNamingFileAndField) {
    fx_test::ContentFolder folder;
    // The scene has two deliberate mistakes: the misspelled "amplitde" and the unknown kind
    // "Explode". The references to "#sparks" and "#flash" are resolved through the ids given in
    // the same file.
    folder.Write("scenes/Fx.json", R"({"objects": [
        {"name": "flash", "id": "flash", "active": false},
        {"name": "sparks", "components": [{"type": "ParticleSystem", "id": "sparks",
                                           "settings": {"playOnAwake": false}}]},
        {"name": "feedbacks", "components": [{"type": "FeedbackPlayer", "id": "mmKill", "feedbackName": "Kill",
            "effects": [
                {"kind": "TimeScale", "timeScale": 0.25, "rampIn": 0, "hold": 0.1, "rampOut": 0, "ease": "OutQuad"},
                {"kind": "CameraShake", "amplitde": 0.3, "duration": 0.2},
                {"kind": "Explode"},
                {"kind": "Particles", "particles": "#sparks", "delay": 0.05},
                {"kind": "SetActive", "object": "#flash"},
                {"kind": "Haptic", "haptic": "Success"}]}]}]})");
    eng::ContentLibrary library(folder.root);
    eng::World world;
    world.SetContent(&library);
    eng::LogCapture log;
    eng::Log::SetEchoToStderr(false);
    ASSERT_NE(library.LoadScene(world, "Fx"), nullptr);
    eng::Log::SetEchoToStderr(true);

    EXPECT_TRUE(log.HasWarningContaining("scenes/Fx.json: /objects/2/components/0/effects/1/amplitde"))
        << testing::PrintToString(log.Warnings());
    EXPECT_TRUE(log.HasWarningContaining("scenes/Fx.json: /objects/2/components/0/effects/2/kind"));
    // Exactly two warnings also means that the references, the easing name and the haptic name
    // were all accepted.
    EXPECT_EQ(log.Warnings().size(), 2u) << testing::PrintToString(log.Warnings());

    auto* player = world.Scenes()[0]->FindRoot("feedbacks")->GetComponent<FeedbackPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->feedbackName, "Kill");
    ASSERT_EQ(player->effects.size(), 6u);
    // An effect of unknown kind keeps its place in the list as None, so the indices still match
    // the file.
    EXPECT_EQ(player->effects[2].kind, FeedbackKind::None);
    EXPECT_EQ(player->effects[0].ease, eng::EaseType::OutQuad);

    // Played through its content method, as designers' call lists do.
    eng::Haptics::ClearRecorded();
    eng::DescOf<FeedbackPlayer>().FindMethod("Play")->call(player);
    // With no ramp in, the scale changes inside the call, before a frame has run. The other
    // effects without a delay are due at once too.
    EXPECT_EQ(eng::Time::TimeScale(), 0.25f);
    EXPECT_TRUE(world.Scenes()[0]->FindRoot("flash")->ActiveSelf());
    EXPECT_EQ(eng::Haptics::Recorded().size(), 1u);
    EXPECT_TRUE(world.GetService<eng::CameraShake>().Active());
    // One frame reaches the particles' delay of 0.05 s. The second ends the hold of 0.1 s, and
    // with no ramp out the scale goes straight back to 1.
    world.Frame(kFrame);
    auto* sparks = world.Scenes()[0]->FindRoot("sparks")->GetComponent<eng::ParticleSystemComponent>();
    EXPECT_TRUE(sparks->IsPlaying());
    world.Frame(kFrame);
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
