/*
 * Draws what the player sees over a running level: score, coins, kill labels, flying score popups
 * and the tutorial marker. Calls from outside set texts or start tweens that then run by
 * themselves, while OnUpdate only moves the tutorial marker. Popups and marker start from a world
 * position, which the camera turns into a viewport point and the canvas size into units about the
 * canvas centre. Labels and popups are reused rather than created, so old tweens on them are
 * killed before a new showing.
 */
#include "flow/screens/Screen_HUD.h"

#include <charconv>
#include <string>

#include "flow/UIManager_Tarvo.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIButton.h"
#include "kit/ui/UIUtils.h"
#include "platform/camera/CameraBrain.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/EventStream.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/tween/TweenService.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

// Fields without Required may stay empty: the effects, the tutorial container and the canvas are
// tested before use, and single popup entries may be null.
void Screen_HUD::Describe(eng::TypeBuilder<Screen_HUD>& t) {
    t.Base<Screen>()
        .Field("TXT_currency", &Screen_HUD::TXT_currency)
        .Required()
        .Field("currencyGroup", &Screen_HUD::currencyGroup)
        .Required()
        .Field("TXT_score", &Screen_HUD::TXT_score)
        .Required()
        .Field("RT_doubleKill", &Screen_HUD::RT_doubleKill)
        .Required()
        .Field("RT_tripleKill", &Screen_HUD::RT_tripleKill)
        .Required()
        .Field("RT_multiKill", &Screen_HUD::RT_multiKill)
        .Required()
        .Field("FX_doubleKill", &Screen_HUD::FX_doubleKill)
        .Field("FX_tripleKill", &Screen_HUD::FX_tripleKill)
        .Field("FX_multiKill", &Screen_HUD::FX_multiKill)
        .Field("killFeedbacks_duration", &Screen_HUD::killFeedbacks_duration)
        .Field("killFeedbacks_ease", &Screen_HUD::killFeedbacks_ease)
        .Field("killFeedbacks_delay", &Screen_HUD::killFeedbacks_delay)
        .Field("killFeedbacks_rotation", &Screen_HUD::killFeedbacks_rotation)
        .Field("tutoContainer", &Screen_HUD::tutoContainer)
        .Field("updateTuto", &Screen_HUD::updateTuto)
        .Field("canvasTransform", &Screen_HUD::canvasTransform)
        .Field("enemyPos", &Screen_HUD::enemyPos)
        .Field("BTN_pause", &Screen_HUD::BTN_pause)
        .Required()
        .Field("scorePopups", &Screen_HUD::scorePopups)
        .Field("popupHold", &Screen_HUD::popupHold)
        .Field("popupFlyTime", &Screen_HUD::popupFlyTime)
        .Method("DisplayScore", &Screen_HUD::DisplayScore)
        .Method("HideScore", &Screen_HUD::HideScore);
}

namespace {

// Fades from the alpha the text has now. The tween belongs to the text's own object, which is why
// the lambdas can hold the bare pointer.
eng::Tween FadeText(eng::Text* text, float to, float duration) {
    return eng::tweens::Float(
        text->GetObject(), [text] { return text->Alpha(); }, [text](float a) { text->SetAlpha(a); }, to,
        duration);
}

}  // namespace

void Screen_HUD::OnCreate() {
    // Kill labels start active but scaled to nothing, whereas popups start switched off. The first
    // showing of a label therefore grows from 0.
    for (eng::RectTransform* label : {RT_doubleKill, RT_tripleKill, RT_multiKill})
        label->GetObject().SetLocalScale({0, 0, 0});
    for (eng::Text* popup : scorePopups)
        if (popup) popup->GetObject().SetActive(false);
}

void Screen_HUD::OnEnable() {
    BTN_pause->OnClick.Add(this, &Screen_HUD::BTN_pause_OnClick);
}

void Screen_HUD::OnDisable() {
    BTN_pause->OnClick.Remove(this, &Screen_HUD::BTN_pause_OnClick);
}

void Screen_HUD::BTN_pause_OnClick() {
    Tarvo::UIManager_Tarvo::OfScreens().ScreenHUD_NotifyClickPause();
}

// Only the button's object is switched; the click listener stays as OnEnable set it.
void Screen_HUD::SetPauseButtonShown(bool shown) {
    BTN_pause->GetObject().SetActive(shown);
}

void Screen_HUD::Display() {
    Screen::Display();
    UpdateCurrencyText();
    // The coin total is shown just briefly: it fades from the group's present alpha to 0 over two
    // seconds.
    eng::CanvasGroup* group = currencyGroup;
    eng::tweens::Float(
        group->GetObject(), [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); },
        0.0f, 2.0f);
}

void Screen_HUD::Hide() {
    Screen::Hide();
}

void Screen_HUD::UpdateCurrencyText() {
    TXT_currency->SetText(std::to_string(SaveManager::currentSave().currencyCount));
}

void Screen_HUD::UpdateScoreText(int score) {
    TXT_score->SetText(std::to_string(score));
    UIUtils::BumpText(TXT_score, 0.5f, 0.25f, 1);
}

// Changes only the alpha. The text stays active, so score updates go on unseen and DisplayScore
// brings back the current number.
void Screen_HUD::HideScore() {
    FadeText(TXT_score, 0.0f, 0.3f);
}

void Screen_HUD::DisplayScore() {
    FadeText(TXT_score, 1.0f, 0.3f);
}

// An inactive label needs no tween and gives an empty handle. The shrink only scales; switching
// the label off is left to the closing tween that ShowKillLabel gave it.
eng::TweenHandle Screen_HUD::ShrinkIfShown(eng::RectTransform* label) {
    if (!label->GetObject().ActiveSelf()) return {};
    return eng::tweens::Scale(label->GetObject(), 0.0f, killFeedbacks_duration).SetUpdate(true);
}

void Screen_HUD::DisplayKillFeedbacks(int killNumber) {
    eng::TweenSystem& tweenSystem = eng::TweenService::Of(GetWorld()).System();
    // Stopped where they are: the new label decides what shrinks now.
    tweenSystem.Kill(ResetTween1);
    tweenSystem.Kill(ResetTween2);
    ResetTween1 = ResetTween2 = {};

    eng::RectTransform* chosen = nullptr;
    eng::ParticleSystemComponent* fx = nullptr;
    eng::RectTransform* others[2] = {};
    // Chains of 2 and 3 have their own label, and longer ones share the last: a chain of 7 shows
    // RT_multiKill. Below 2 there is no label and no event.
    if (killNumber == 2) {
        chosen = RT_doubleKill, fx = FX_doubleKill, others[0] = RT_tripleKill, others[1] = RT_multiKill;
    } else if (killNumber == 3) {
        chosen = RT_tripleKill, fx = FX_tripleKill, others[0] = RT_doubleKill, others[1] = RT_multiKill;
    } else if (killNumber >= 4) {
        chosen = RT_multiKill, fx = FX_multiKill, others[0] = RT_doubleKill, others[1] = RT_tripleKill;
    } else {
        return;
    }
    ResetTween1 = ShrinkIfShown(others[0]);
    ResetTween2 = ShrinkIfShown(others[1]);
    ShowKillLabel(chosen, fx);
    if (eng::EventStream::Enabled()) {
        auto* text = chosen->GetObject().GetComponent<eng::Text>();
        // A label without a text component is still reported, with an empty text.
        eng::EventStream::Emit(
            "kill_label", {{"chain", killNumber}, {"text", text ? text->GetText() : std::string_view{}}});
    }
}

// The viewport centre (0.5, 0.5) maps to (0, 0). On a 1080 by 1920 canvas, a viewport point of
// (0.75, 0.5) gives x = 810 - 540 = 270 and y = 0. That size is also assumed when no canvas is
// set. Depth is dropped.
eng::Vec3 Screen_HUD::CanvasPointOf(eng::Vec3 worldPosition) const {
    eng::Vec3 viewport = eng::CameraBrain::Of(GetWorld()).WorldToViewportPoint(worldPosition);
    eng::UiPoint size = canvasTransform ? canvasTransform->Size() : eng::UiPoint{1080, 1920};
    return {viewport.x * size.x - size.x * 0.5f, viewport.y * size.y - size.y * 0.5f, 0};
}

void Screen_HUD::ShowScorePopup(eng::Vec3 worldPosition, int points) {
    // Sent before the list is looked at, so the event appears even when there is no popup to show.
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("popup", {{"points", points}});
    if (scorePopups.empty()) return;
    // Popups take turns: with three of them the order is 0, 1, 2, 0. When more are wanted than
    // exist, the oldest is taken back in mid-flight. An empty entry uses up its turn and shows
    // nothing.
    eng::Text* popup = scorePopups[nextPopup % scorePopups.size()];
    nextPopup = (nextPopup + 1) % scorePopups.size();
    if (!popup) return;

    // Room for the sign and any 32-bit int, which needs at most 11 characters, so the conversion
    // cannot run out of space. No terminator is written; the view carries the length, and 150
    // becomes "+150".
    char digits[16];
    digits[0] = '+';
    auto end = std::to_chars(digits + 1, digits + sizeof digits, points).ptr;
    popup->SetText(std::string_view(digits, static_cast<size_t>(end - digits)));

    eng::Object& object = popup->GetObject();
    // A popup taken back early still has its old flight, whose completion would switch it off
    // during the new one.
    eng::tweens::Of(object).Kill();
    object.SetActive(true);
    object.SetLocalPosition(CanvasPointOf(worldPosition));
    object.SetLocalScale({0, 0, 0});
    popup->SetAlpha(1.0f);

    // Where the score sits, about the canvas centre, like the popup's own position.
    eng::Vec3 scoreAt{0, 700, 0};
    if (canvasTransform) {
        // Centre minus centre: a score at x 440 with width 200 on a canvas from 0 to 1080 gives
        // 540 - 540 = 0. The fixed point above serves only when no canvas is set.
        eng::UiRect score = TXT_score->GetObject().GetComponent<eng::RectTransform>()->Rect();
        eng::UiRect canvas = canvasTransform->Rect();
        scoreAt = {score.x + score.width * 0.5f - (canvas.x + canvas.width * 0.5f),
                   score.y + score.height * 0.5f - (canvas.y + canvas.height * 0.5f), 0};
    }
    // The popup grows for 0.18 s from the same moment popupHold is counted, so a hold shorter than
    // that makes growing and shrinking overlap.
    eng::tweens::Scale(object, 1.0f, 0.18f).SetEase(eng::EaseType::OutBack, 2.5f).SetUpdate(true);
    // The tween goes with the popup, so the popup can be captured; the score is another element.
    eng::Object* target = &object;
    eng::Handle<eng::Text> score = TXT_score;
    eng::tweens::LocalMove(object, scoreAt, popupFlyTime)
        .SetDelay(popupHold)
        .SetEase(eng::EaseType::InCubic)
        .SetUpdate(true)
        .OnComplete([target, score] {
            target->SetActive(false);
            if (eng::Text* text = score.Get()) UIUtils::BumpText(text, 0.3f, 0.15f, 1);
        });
    // Same delay and length as the flight, so the popup reaches its small size as it reaches the
    // score.
    eng::tweens::Scale(object, 0.55f, popupFlyTime).SetDelay(popupHold).SetUpdate(true);
}

// Tilts the label quickly and lets it swing back while it grows, then shrinks it after the delay.
// Only the old tweens are dropped; scale and rotation continue from where they stand.
void Screen_HUD::ShowKillLabel(eng::RectTransform* label, eng::ParticleSystemComponent* fx) {
    eng::Object& object = label->GetObject();
    // A label shown again mid-flight starts over.
    eng::tweens::Of(object).Kill();
    object.SetActive(true);
    if (fx) fx->Play();

    // Copied into locals so that the completion below holds plain values and the label, not this
    // screen.
    float duration = killFeedbacks_duration;
    eng::EaseType ease = killFeedbacks_ease;
    eng::Object* target = &object;
    eng::tweens::LocalRotate(object, eng::Quat::Euler({0, 0, killFeedbacks_rotation}), 0.1f)
        .SetUpdate(true)
        .OnComplete([target, duration, ease] {
            eng::tweens::LocalRotate(*target, eng::Quat::Identity(), duration).SetEase(ease).SetUpdate(true);
        });
    eng::tweens::Scale(object, 1.0f, duration).SetEase(ease).SetUpdate(true);
    // The delay counts from the start of the showing, not from the end of the growth, so
    // killFeedbacks_delay has to be at least killFeedbacks_duration for the label to reach full
    // size undisturbed. Switching off at the end is what makes ShrinkIfShown pass over it later.
    eng::tweens::Scale(object, 0.0f, duration)
        .SetDelay(killFeedbacks_delay)
        .SetUpdate(true)
        .OnComplete([target] { target->SetActive(false); });
}

void Screen_HUD::OnUpdate() {
    // The marker needs the flag, the container and the canvas together; without one of them it
    // stays where it was.
    if (!updateTuto || !tutoContainer || !canvasTransform) return;
    // Worked out anew each frame, so the marker stays on enemyPos while the camera moves. The
    // conversion is the one in CanvasPointOf.
    eng::Vec3 viewport = eng::CameraBrain::Of(GetWorld()).WorldToViewportPoint(enemyPos);
    eng::UiPoint size = canvasTransform->Size();
    // Canvas units about the canvas centre: the container sits at the canvas's middle.
    tutoContainer->GetObject().SetLocalPosition(
        {viewport.x * size.x - size.x * 0.5f, viewport.y * size.y - size.y * 0.5f, 0});
}

}  // namespace Brantik
