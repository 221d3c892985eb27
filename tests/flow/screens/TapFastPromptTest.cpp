// The run-up's prompt: registered with the tap-fast sequence from its creation, a gauge that shows
// the sequence's value, the hand and gauge popped in by the in-game display and faded away when
// the run-up ends.

#include <gtest/gtest.h>

#include "flow/screens/TapFastSequenceUI.h"
#include "gameplay/combat/TapFastSequence.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

namespace Brantik {
namespace {

using eng::Object;

class TapFastPromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        canvas.AddComponent<eng::Canvas>();

        // As in the interface: the prompt sits beside the in-game display, its container hidden.
        Object& promptObject = world.CreateObject("TapFastSequenceUI", &canvas);
        // The prompt stays inactive while its container, groups and images are filled in, and is
        // switched on once they are set, so it comes up with none of them still null.
        promptObject.SetActive(false);
        promptObject.AddComponent<eng::RectTransform>()->Stretch();
        prompt = promptObject.AddComponent<TapFastSequenceUI>();
        Object& container = world.CreateObject("TapFast", &promptObject);
        container.AddComponent<eng::RectTransform>()->Stretch();
        container.SetActive(false);
        prompt->tapFastContainer = &container;
        prompt->groupHand = Group(container, "Hand");
        prompt->groupGauge = Group(container, "Gauge");
        prompt->img_hand = ImageUnder(prompt->groupHand->GetObject(), "Hand");
        prompt->img_filled = ImageUnder(prompt->groupGauge->GetObject(), "Filled");
        // Starting from a full gauge gives the later check for 0 its meaning: an image nobody
        // touched would still read 1.
        prompt->img_filled->SetFillAmount(1.0f);  // as authored for the editor's preview
        promptObject.SetActive(true);

        sequence = world.CreateObject("TapFastSequence").AddComponent<Tarvo::TapFastSequence>();
        Frame();
    }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }

    eng::CanvasGroup* Group(Object& parent, const char* name) {
        Object& o = world.CreateObject(name, &parent);
        o.AddComponent<eng::RectTransform>();
        return o.AddComponent<eng::CanvasGroup>();
    }
    eng::Image* ImageUnder(Object& parent, const char* name) {
        Object& o = world.CreateObject(name, &parent);
        o.AddComponent<eng::RectTransform>();
        return o.AddComponent<eng::Image>();
    }
    // Steps the world by 1/60 s at a time, so Frame(30) is half a second. Input::BeginFrame comes
    // after the step, so a press fed just before the call is still new when the components look at
    // it.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Frame(1 / 60.0f);
            eng::Input::BeginFrame();
        }
    }
    // The release is fed after the frame, so the pointer is down for one whole step; the next
    // Frame call is the first to see it up.
    void Tap() {
        eng::Input::FeedPointerDown(540, 300);
        Frame();
        eng::Input::FeedPointerUp();
    }
    bool PromptShown() const { return prompt->tapFastContainer->ActiveInHierarchy(); }

    eng::LogCapture log;
    eng::World world;
    // Built from world, which must therefore be declared above it: members are initialised in the
    // order of their declaration.
    Object& canvas = world.CreateObject("Canvas");
    TapFastSequenceUI* prompt = nullptr;
    Tarvo::TapFastSequence* sequence = nullptr;
};

TEST_F(TapFastPromptTest, TheGaugeShowsTheRunUpFromAnEmptyStart) {
    EXPECT_EQ(TapFastSequenceUI::Instance(), prompt);
    EXPECT_EQ(Tarvo::TapFastSequence::UIInstance(), prompt) << "registered before the display is shown";
    EXPECT_FLOAT_EQ(prompt->img_filled->FillAmount(), 0.0f);

    sequence->StartSequence();
    EXPECT_TRUE(prompt->IsSequenceStarted());
    Tap();
    EXPECT_NEAR(prompt->img_filled->FillAmount(), sequence->CurrentTapPercent(), 1e-6f);
    EXPECT_GT(prompt->img_filled->FillAmount(), 0.08f);
    // 30 frames are 0.5 s, longer than a tap lasts, so the gauge must have reached 0 and stopped
    // there.
    Frame(30);
    EXPECT_FLOAT_EQ(prompt->img_filled->FillAmount(), 0.0f) << "one tap drains in a third of a second";
}

TEST_F(TapFastPromptTest, TheDisplayPopsThePromptInAndTheEndOfTheRunUpFadesItAway) {
    sequence->StartSequence();
    EXPECT_FALSE(PromptShown()) << "hidden until the in-game display shows it";
    prompt->OnHUDStartDisplay();
    EXPECT_TRUE(PromptShown());
    Frame(20);
    EXPECT_FLOAT_EQ(prompt->groupHand->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(prompt->groupGauge->Alpha(), 1.0f);
    EXPECT_NE(prompt->img_hand->GetObject().LocalScale().x, 1.0f) << "the hand pulses";
    // 117 frames have now passed, 1.95 s in all. A pulse that ran a single time could have ended
    // by then, so a tween still on the hand shows that it repeats.
    Frame(97);
    EXPECT_GT(eng::tweens::Of(prompt->img_hand->GetObject()).Count(), 0) << "and keeps pulsing";

    sequence->StopSequence();
    EXPECT_FALSE(prompt->IsSequenceStarted());
    // 0.15 s after the stop the fade is still under way, and the container has to stay active for
    // it to be seen.
    Frame(9);
    EXPECT_TRUE(PromptShown());
    EXPECT_GT(prompt->groupHand->Alpha(), 0.0f);
    EXPECT_LT(prompt->groupGauge->Alpha(), 1.0f);
    // At 21 frames, 0.35 s after the stop, the container is off. A repeating pulse does not end by
    // itself, so it has to be removed and the hand put back to scale 1 for the next run-up.
    Frame(12);
    EXPECT_FALSE(PromptShown());
    EXPECT_FLOAT_EQ(prompt->groupGauge->Alpha(), 0.0f);
    EXPECT_EQ(eng::tweens::Of(prompt->img_hand->GetObject()).Count(), 0) << "no endless pulse left behind";
    EXPECT_FLOAT_EQ(prompt->img_hand->GetObject().LocalScale().x, 1.0f);
}

TEST_F(TapFastPromptTest, ADisplayAfterTheRunUpHasEndedBringsNothingBack) {
    sequence->StartSequence();
    sequence->StopSequence();
    // 0.5 s is longer than the fade, so the display's call arrives when the prompt is already gone
    // and must not show it without a run-up in progress.
    Frame(30);
    prompt->OnHUDStartDisplay();
    Frame(30);
    EXPECT_FALSE(PromptShown());

    // The next run-up shows it again.
    sequence->StartSequence();
    prompt->OnHUDStartDisplay();
    EXPECT_TRUE(PromptShown());
}

TEST_F(TapFastPromptTest, ADestroyedPromptLeavesTheRunUpWithoutAGauge) {
    world.Destroy(prompt->GetObject());
    // Carries out the destruction without running a frame. The prompt pointer dangles from here
    // on, so the checks below go through the static accessors and the sequence.
    world.FlushEndOfFrame();
    EXPECT_EQ(Tarvo::TapFastSequence::UIInstance(), nullptr);
    EXPECT_EQ(TapFastSequenceUI::Instance(), nullptr);
    sequence->StartSequence();
    Tap();
    EXPECT_GT(sequence->CurrentTapPercent(), 0.0f);
}

}  // namespace
}  // namespace Brantik
