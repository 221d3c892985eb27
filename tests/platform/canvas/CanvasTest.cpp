// The UI canvas: layout from anchors scaled to the screen, group alpha down the tree, drawing order,
// pointer events, fills, and panel animations.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/canvas/Canvas.h"
#include "platform/canvas/EventSystem.h"
#include "platform/canvas/Graphic.h"
#include "platform/canvas/UIAnimation.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/graphics/RenderService.h"

namespace {

using eng::Object;
using eng::RectTransform;

void ExpectRect(const eng::PixelRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override { canvasObject.AddComponent<eng::Canvas>(); }
    void TearDown() override {}

    // An element under `parent` anchored at one point (min = max = anchor).
    Object& Element(const char* name, Object& parent, eng::UiPoint anchor, eng::UiPoint size,
                    eng::UiPoint position = {}) {
        Object& o = world.CreateObject(name, &parent);
        auto* rt = o.AddComponent<RectTransform>();
        // With both anchors on one point the parent adds no size of its own, so sizeDelta is the
        // element's whole size in canvas units.
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        return o;
    }
    Object& Button(const char* name, Object& parent, eng::UiPoint position) {
        Object& o = Element(name, parent, {0.5f, 0.5f}, {200, 200}, position);
        o.AddComponent<eng::Image>();
        return o;
    }
    // One frame with the pointer going down at, moving to, or lifting from a pixel.
    void Down(float x, float y) {
        // The input frame is opened before the event is fed and the world runs last, so the event
        // belongs to the frame the world then handles.
        eng::Input::BeginFrame();
        eng::Input::FeedPointerDown(x, y);
        world.Frame(1.0f / 60);
    }
    void Up(float x, float y) {
        eng::Input::BeginFrame();
        // FeedPointerUp takes no position, so the pointer is moved first to make the lift happen
        // at x, y.
        eng::Input::FeedPointerMove(x, y);
        eng::Input::FeedPointerUp();
        world.Frame(1.0f / 60);
    }
    const eng::RenderFrame& Frame() { return eng::RenderService::Of(world).Frame(); }

    eng::World world;
    // Must stay below world: members are initialized in declaration order, and this one creates
    // its object in that world.
    Object& canvasObject = world.CreateObject("Canvas");
};

struct LayoutCase {
    const char* name;
    int screenWidth, screenHeight;
    // 0 scales canvas units by the screen's width, 1 by its height.
    float match;
    eng::UiPoint anchorMin, anchorMax, pivot, sizeDelta, position;
    eng::PixelRect expected;
};

// One element is laid out again for each case, which rewrites all the settings the layout depends
// on, so nothing carries over from the case before.
TEST_F(CanvasTest, AnchorsPivotsAndScalingFromTheReferenceResolution) {
    // Sizes and positions are in units of a 1080 by 1920 canvas. In the top right case the pivot
    // sits at (1060, 1900), the lower left corner 200 and 100 units away at (860, 1800), and the
    // scale of 540 / 1080 gives (430, 900). In "match height" the scale is 1080 / 1920 = 0.5625,
    // so 160 units become 90 pixels and the bottom is 540 - 45 = 495.
    const LayoutCase cases[] = {
        // Bottom centre, pivot on its bottom edge, 100 units up: at half size everything halves.
        {"bottom button",
         540,
         960,
         0,
         {0.5f, 0},
         {0.5f, 0},
         {0.5f, 0},
         {400, 200},
         {0, 100},
         {170, 50, 200, 100}},
        {"same at full size",
         1080,
         1920,
         0,
         {0.5f, 0},
         {0.5f, 0},
         {0.5f, 0},
         {400, 200},
         {0, 100},
         {340, 100, 400, 200}},
        // Stretched with a 50-unit inset on each side.
        {"inset stretch",
         540,
         960,
         0,
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-100, -100},
         {0, 0},
         {25, 25, 490, 910}},
        // Top right corner, pivot top right.
        {"top right", 540, 960, 0, {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -20}, {430, 900, 100, 50}},
        // A square screen: matching the width keeps 1 unit a pixel; matching the height shrinks.
        {"match width",
         1080,
         1080,
         0,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 100},
         {0, 0},
         {490, 490, 100, 100}},
        {"match height",
         1080,
         1080,
         1,
         {0, 0.5f},
         {0, 0.5f},
         {0, 0.5f},
         {160, 160},
         {0, 0},
         {0, 495, 90, 90}},
    };
    Object& o = world.CreateObject("element", &canvasObject);
    auto* rt = o.AddComponent<RectTransform>();
    auto* canvas = canvasObject.GetComponent<eng::Canvas>();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Screen::SetSize(c.screenWidth, c.screenHeight);
        canvas->matchWidthOrHeight = c.match;
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->anchoredPosition = c.position;
        ExpectRect(rt->ScreenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST_F(CanvasTest, ChildrenFollowParentsAndTheObjectsOwnOffsetScaleAndTurn) {
    eng::Screen::SetSize(540, 960);
    Object& panel = Element("panel", canvasObject, {0.5f, 0.5f}, {400, 400});
    Object& corner = world.CreateObject("corner", &panel);
    auto* rt = corner.AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = {0, 0};
    // Panel: units 340..740 x 760..1160, pixels 170..370 x 380..580; the corner its lower left quarter.
    ExpectRect(rt->ScreenRect(), 170, 380, 100, 100);
    EXPECT_NEAR(rt->Size().x, 200, 1e-4f);
    // The local position moves, the scale grows about the pivot, and both carry to the children.
    panel.SetLocalPosition({100, 0, 0});
    // The shift of 100 units puts the panel's centre at 640 units, or 320 pixels, and the doubled
    // panel reaches 200 pixels to each side of it. Its lower left quarter therefore starts at 320
    // - 200 = 120 and 480 - 200 = 280 and is 200 pixels wide.
    panel.SetLocalScale({2, 2, 1});
    ExpectRect(rt->ScreenRect(), 120, 280, 200, 200);
    // A quarter turn about the panel's centre.
    panel.SetLocalScale({1, 1, 1});
    // The shift still applies, so the panel at its normal scale spans 220..420 by 380..580 pixels
    // and its upper left quarter starts at (220, 480).
    panel.SetLocalRotation(eng::Quat::AngleAxis(-90, eng::Vec3::Forward()));
    // Clockwise, so the lower left quarter of the panel (centre 320, 480 in pixels) goes to the upper left.
    ExpectRect(rt->ScreenRect(), 220, 480, 100, 100);
}

TEST_F(CanvasTest, GroupAlphaMultipliesDownTheTreeAndDrawsInTreeOrder) {
    Object& panel = Element("panel", canvasObject, {0.5f, 0.5f}, {800, 800});
    panel.AddComponent<eng::CanvasGroup>()->alpha = 0.5f;
    panel.AddComponent<eng::Image>();
    Object& inner = Element("inner", panel, {0.5f, 0.5f}, {400, 400});
    inner.AddComponent<eng::CanvasGroup>()->alpha = 0.5f;
    auto* label = Element("label", inner, {0.5f, 0.5f}, {300, 100}).AddComponent<eng::Text>();
    label->SetText("SCORE");
    label->color.a = 0.8f;
    label->fontSize = 60;
    Object& hiddenGroup = Element("hidden", canvasObject, {0.5f, 0.5f}, {10, 10});
    hiddenGroup.AddComponent<eng::Image>();
    hiddenGroup.SetActive(false);
    Element("after", canvasObject, {0.5f, 0.5f}, {10, 10}).AddComponent<eng::Image>();

    eng::Screen::SetSize(540, 960);
    world.Frame(1.0f / 60);
    ASSERT_EQ(Frame().images.size(), 2u);
    ASSERT_EQ(Frame().texts.size(), 1u);
    EXPECT_NEAR(Frame().images[0].color.a, 0.5f, 1e-6f);
    // The label's own 0.8 is multiplied by both groups around it: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(Frame().texts[0].color.a, 0.2f, 1e-6f);
    EXPECT_NEAR(Frame().images[1].color.a, 1.0f, 1e-6f);  // outside the groups
    EXPECT_EQ(Frame().texts[0].text, "SCORE");
    EXPECT_NEAR(Frame().texts[0].size, 30.0f, 1e-4f);
    // Images and texts come in separate lists, so the order value is what ties them into one
    // sequence: the panel, then the label inside it, then the later sibling.
    EXPECT_LT(Frame().images[0].order, Frame().texts[0].order);
    EXPECT_LT(Frame().texts[0].order, Frame().images[1].order);
}

TEST_F(CanvasTest, FillAmountIsClampedAndTheFillMethodMapsToTheFrame) {
    auto* image = Element("bar", canvasObject, {0.5f, 0.5f}, {100, 10}).AddComponent<eng::Image>();
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->FillAmount(), 1.0f);
    image->fillAmount = -0.25f;  // as content may write it
    // A direct write to the field bypasses SetFillAmount, so reading has to clamp as well, and the
    // frame below gets the clamped 0 too.
    EXPECT_EQ(image->FillAmount(), 0.0f);
    image->fillMethod = eng::ImageFillMethod::Vertical;
    image->fillOrigin = 1;
    EXPECT_TRUE(image->SetPicture("icon:coin"));
    // An unknown picture name is refused and leaves the earlier one in place; the frame still
    // shows the coin.
    EXPECT_FALSE(image->SetPicture("icon:nothing"));
    world.Frame(1.0f / 60);
    ASSERT_EQ(Frame().images.size(), 1u);
    EXPECT_EQ(Frame().images[0].fill, 0.0f);
    EXPECT_EQ(Frame().images[0].fillMethod, eng::FillMethod::VerticalTop);
    EXPECT_EQ(Frame().images[0].picture, eng::Picture::Coin);
}

// Records the events it gets.
class Recorder : public eng::PointerEventTrigger {
public:
    void OnPointerDown(const eng::PointerEventData& data) override {
        PointerEventTrigger::OnPointerDown(data);
        ++downs;
    }
    void OnPointerUp(const eng::PointerEventData& data) override {
        PointerEventTrigger::OnPointerUp(data);
        ++ups;
    }
    int downs = 0, ups = 0;
};

// The event system remembers the trigger that took the down and sends it the matching up, whatever
// lies under the pointer by then. On a 1080 by 1920 screen the first button is centred on (540,
// 960) and the other on (540, 1560).
TEST_F(CanvasTest, PointerUpGoesToTheElementThatGotTheDownWhereverTheFingerLifts) {
    auto* button = Button("button", canvasObject, {0, 0}).AddComponent<Recorder>();
    auto* other = Button("other", canvasObject, {0, 600}).AddComponent<Recorder>();
    Down(540, 960);
    EXPECT_EQ(button->downs, 1);
    EXPECT_EQ(eng::EventSystem::Of(world).Pressed(), button);
    Up(540, 1560);  // lifted over the other button
    EXPECT_EQ(button->ups, 1);
    EXPECT_EQ(other->downs + other->ups, 0);
    // Down on nothing, up on a button: nobody hears it.
    Down(10, 10);
    Up(540, 960);
    // The total is still the one down and one up from the first press, so neither half of this
    // stray press reached the button.
    EXPECT_EQ(button->downs + button->ups, 2);
    // A button hidden while pressed gets no pointer-up.
    Down(540, 960);
    button->GetObject().SetActive(false);
    Up(540, 960);
    EXPECT_EQ(button->ups, 1);
}

TEST_F(CanvasTest, TopmostTargetWinsAndGroupsDecideWhatTakesThePointer) {
    auto* below = Button("below", canvasObject, {0, 0}).AddComponent<Recorder>();
    // Shifted by 50 of its 200 units, this button still covers the middle of the first one, and as
    // a later sibling it lies above it.
    Object& topObject = Button("top", canvasObject, {50, 0});
    auto* top = topObject.AddComponent<Recorder>();
    // A label on the top button catches the finger and hands it to the button's trigger.
    Element("label", topObject, {0.5f, 0.5f}, {100, 50}).AddComponent<eng::Text>()->SetText("GO");
    Down(540, 960);
    Up(540, 960);
    EXPECT_EQ(top->downs, 1);
    EXPECT_EQ(below->downs, 0);

    // Not blocking: the finger goes through to what lies beneath.
    auto* group = topObject.AddComponent<eng::CanvasGroup>();
    // The two flags are tested apart: blocksRaycasts decides whether the group covers what is
    // beneath, interactable whether its own triggers respond.
    group->blocksRaycasts = false;
    Down(540, 960);
    Up(540, 960);
    EXPECT_EQ(below->downs, 1);
    // Not interactable: it still covers what lies beneath but its trigger hears nothing.
    group->blocksRaycasts = true;
    group->interactable = false;
    Down(540, 960);
    Up(540, 960);
    EXPECT_EQ(top->downs, 1);
    EXPECT_EQ(below->downs, 1);
    EXPECT_TRUE(eng::EventSystem::Of(world).IsPointerOverUi());
    // A canvas sorted higher is on top of this one.
    Object& overlay = world.CreateObject("Overlay");
    overlay.AddComponent<eng::Canvas>()->sortOrder = 5;
    auto* front = Button("front", overlay, {0, 0}).AddComponent<Recorder>();
    Down(540, 960);
    EXPECT_EQ(front->downs, 1);
}

class UIAnimationTest : public CanvasTest {
protected:
    Object& Panel(bool playOnEnable = true) {
        Object& panel = Element("panel", canvasObject, {0.5f, 0.5f}, {400, 400});
        // Inactive while it is assembled, since playOnEnable could otherwise start the Intro
        // before its flag and steps are set.
        panel.SetActive(false);
        panel.AddComponent<eng::CanvasGroup>();
        anim = panel.AddComponent<eng::UIAnimation>();
        anim->playOnEnable = playOnEnable;
        eng::UIAnimationStep grow;
        grow.kind = eng::UIStepKind::Scale;
        grow.from = {0};
        grow.to = {1};
        grow.duration = 0.5f;
        grow.ease = eng::EaseType::Linear;
        eng::UIAnimationStep fade;
        fade.kind = eng::UIStepKind::Fade;
        fade.from = {0};
        fade.to = {1};
        fade.duration = 0.25f;
        // Delay plus duration is 0.5 s, so the fade ends together with the growth.
        fade.delay = 0.25f;
        fade.ease = eng::EaseType::Linear;
        anim->intro.steps = {grow, fade};
        // No from value is given: the slide starts where the panel is, so from y = 0 it is at -150
        // halfway.
        eng::UIAnimationStep slide;
        slide.kind = eng::UIStepKind::Move;
        slide.to = {0, -300, 0};
        slide.duration = 0.5f;
        slide.ease = eng::EaseType::Linear;
        anim->outro.steps = {slide};
        return panel;
    }
    // Frames of 0.125 s are exact in binary, and the step times used here are multiples of it, so
    // animations reach their halves and ends right on a frame. Run(0.25f) is two frames.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.125f)); ++i) world.Frame(0.125f);
    }
    eng::UIAnimation* anim = nullptr;
};

TEST_F(UIAnimationTest, IntroPlaysOnEnableAndPlayCallsBackAtTheEnd) {
    Object& panel = Panel();
    auto* group = panel.GetComponent<eng::CanvasGroup>();
    panel.SetActive(true);
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_EQ(panel.LocalScale().x, 0.0f);  // the from values apply at once, delays and all
    EXPECT_EQ(group->alpha, 0.0f);
    Run(0.25f);
    // After 0.25 s the growth is at 0.25 / 0.5, its half, while the fade has just used up its
    // delay and still holds its start value.
    EXPECT_NEAR(panel.LocalScale().x, 0.5f, 1e-4f);
    EXPECT_EQ(group->alpha, 0.0f);
    Run(0.25f);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(panel.LocalScale().x, 1.0f);
    EXPECT_EQ(group->alpha, 1.0f);

    int done = 0;
    anim->Play(eng::UIAnimationKind::Outro, [&done] { ++done; });
    Run(0.25f);
    EXPECT_NEAR(panel.LocalPosition().y, -150.0f, 1e-3f);
    EXPECT_EQ(done, 0);
    Run(0.25f);
    EXPECT_EQ(done, 1);
    Run(0.5f);
    EXPECT_EQ(done, 1);

    // Disabling mid-animation stops it without calling back; enabling replays the Intro.
    anim->Play(eng::UIAnimationKind::Outro, [&done] { ++done; });
    panel.SetActive(false);
    Run(1.0f);
    EXPECT_EQ(done, 1);
    panel.SetActive(true);
    EXPECT_EQ(anim->Current(), eng::UIAnimationKind::Intro);
    // No frame has run since the panel was enabled, so the Intro's start scale is applied during
    // SetActive itself.
    EXPECT_EQ(panel.LocalScale().x, 0.0f);
}

TEST_F(UIAnimationTest, PlayingAnotherKindReplacesTheCallbackAndTheLoopFollowsTheIntro) {
    Object& panel = Panel(false);
    eng::UIAnimationStep pulse;
    pulse.kind = eng::UIStepKind::Scale;
    pulse.to = {1.25f};
    pulse.duration = 0.25f;
    anim->loop.steps = {pulse};
    panel.SetActive(true);
    EXPECT_FALSE(anim->IsPlaying());

    int introDone = 0, outroDone = 0;
    anim->Play(eng::UIAnimationKind::Intro, [&] { ++introDone; });
    Run(0.25f);
    // The Intro is cut off halfway and its callback is dropped with it, called neither now nor
    // later.
    anim->Play(eng::UIAnimationKind::Outro, [&] { ++outroDone; });
    Run(1.0f);
    EXPECT_EQ(introDone, 0);
    EXPECT_EQ(outroDone, 1);

    anim->Play(eng::UIAnimationKind::Intro, [&] { ++introDone; });
    Run(0.5f);
    EXPECT_EQ(introDone, 1);
    // The Intro's callback comes at the Intro's own end, since the Loop that takes over has no end
    // to report.
    EXPECT_EQ(anim->Current(), eng::UIAnimationKind::Loop);
    Run(1.0f);
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_EQ(anim->Current(), eng::UIAnimationKind::Loop);
}

// Follows a scene file from loading to a tap: the button's onPointerUp entry calls PlayOutro on
// the animation with the id "anim", and that Outro fades the panel.
TEST(CanvasContent, ButtonCallListsAndPanelAnimationsLoadFromAScene) {
    auto root = std::filesystem::temp_directory_path() / "tarvo_canvas_content";
    std::filesystem::create_directories(root / "scenes");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the library reads it.
    std::ofstream(root / "scenes/UI.json") << R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas", "referenceWidth": 1080, "referenceHeight": 1920}],
         "children": [
            {"name": "panel", "id": "panel", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "CanvasGroup", "alpha": 1},
                {"type": "UIAnimation", "id": "anim", "playOnEnable": false,
                 "outro": {"steps": [{"kind": "Fade", "to": [0], "duration": 0.1, "ease": "InQuad"}],
                           "onEnd": [{"target": "#panel", "method": "SetInactive"}]}}],
             "children": [
                {"name": "BTN_play", "components": [
                    {"type": "RectTransform", "sizeDelta": [300, 120], "anchoredPosition": [0, -200]},
                    {"type": "Image", "color": [1, 0.8, 0.2, 1], "picture": "icon:star", "fillAmount": 2},
                    {"type": "PointerEventTrigger", "onPointerUp": [{"target": "#anim", "method": "PlayOutro"}]}]}]}]}]})";
    eng::ContentLibrary library(root);
    eng::World world;
    world.SetContent(&library);
    eng::LogCapture log;
    // The expected warning is captured, so it is kept off stderr during the load; the echo is
    // switched back on before the first assertion that can leave the test.
    eng::Log::SetEchoToStderr(false);
    eng::Scene* scene = library.LoadScene(world, "UI");
    eng::Log::SetEchoToStderr(true);
    ASSERT_NE(scene, nullptr);
    std::filesystem::remove_all(root);

    // "SetInactive" is no operation of anything: one warning, naming where.
    EXPECT_EQ(log.Warnings().size(), 1u) << testing::PrintToString(log.Warnings());
    EXPECT_TRUE(log.HasWarningContaining("scenes/UI.json: /objects/0/children/0/components/2/outro/onEnd/0"))
        << testing::PrintToString(log.Warnings());
    Object* panel = scene->FindRoot("Canvas")->Find("panel");
    ASSERT_NE(panel, nullptr);
    auto* image = panel->Find("BTN_play")->GetComponent<eng::Image>();
    EXPECT_EQ(image->FillAmount(), 1.0f);
    EXPECT_EQ(image->GetPicture(), eng::Picture::Star);
    // The full-screen panel is centred at 960, the button's centre lies 200 below that and half
    // its height of 120 is 60, so its bottom is at 700.
    EXPECT_EQ(panel->Find("BTN_play")->GetComponent<RectTransform>()->ScreenRect().y, 960 - 200 - 60);

    eng::Input::Reset();
    eng::Input::BeginFrame();
    // 960 - 200 = 760 is the button's centre, so the press lands on it.
    eng::Input::FeedPointerDown(540, 760);
    eng::Input::FeedPointerUp();  // a tap: the lift arrives in the next frame
    world.Frame(1.0f / 60);
    eng::Input::BeginFrame();
    world.Frame(1.0f / 60);
    auto* anim = panel->GetComponent<eng::UIAnimation>();
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_EQ(anim->Current(), eng::UIAnimationKind::Outro);
    // Ten frames of 1/60 s are about 0.167 s, enough for the 0.1 s fade to finish.
    for (int i = 0; i < 10; ++i) {
        eng::Input::BeginFrame();
        world.Frame(1.0f / 60);
    }
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(panel->GetComponent<eng::CanvasGroup>()->alpha, 0.0f);
    // Input state is static and outlives this test's world, so it is cleared for whichever test
    // runs next.
    eng::Input::Reset();
}

}  // namespace
