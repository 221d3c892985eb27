/*
 * Runs the key row shown after a completed level. Display clears what the last showing left, turns
 * the saved key count into step indices and then waits. The end of the Intro resumes the chain:
 * NotifyIntroAnimationEnd, DisplayNewKeyStep, OnEndDisplayKeySteps and OnEndOutroAnimation, each
 * started by the one before it or by its callback. Row states that need no flight or no pop jump
 * ahead in that chain, and the last link hands control to the UI manager.
 */
#include "flow/screens/Screen_LevelCompleted.h"

#include <algorithm>
#include <string>

#include "flow/UIManager_Tarvo.h"
#include "kit/SaveManager.h"
#include "kit/ui/UICanvasPoints.h"
#include "platform/canvas/Graphic.h"
#include "platform/canvas/UIAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

// The scene pointers that this code follows without a null check are marked Required; the optional
// parts of a key step are tested where they are used.
void Screen_LevelCompleted::Describe(eng::TypeBuilder<Screen_LevelCompleted>& t) {
    t.Base<Screen>()
        .Field("keySteps", &Screen_LevelCompleted::keySteps)
        .Field("bigKey", &Screen_LevelCompleted::bigKey)
        .Required()
        .Field("keyBGShine", &Screen_LevelCompleted::keyBGShine)
        .Required()
        .Field("chestProgressGroup", &Screen_LevelCompleted::chestProgressGroup)
        .Field("IMG_win_bg", &Screen_LevelCompleted::IMG_win_bg)
        .Required()
        .Field("TXT_win", &Screen_LevelCompleted::TXT_win)
        .Required()
        .Field("TXT_level", &Screen_LevelCompleted::TXT_level)
        .Required()
        .Field("TXT_currency", &Screen_LevelCompleted::TXT_currency)
        .Required()
        .Field("d_customKeyCount", &Screen_LevelCompleted::d_customKeyCount)
        .Field("d_customKeyCountAmount", &Screen_LevelCompleted::d_customKeyCountAmount)
        .Method("NotifyIntroAnimationEnd", &Screen_LevelCompleted::NotifyIntroAnimationEnd);
}

void Screen_LevelCompleted::OnCreate() {
    Screen::OnCreate();
    // The resting pose has to be read before a flight moves the key, because ResetBigKey puts the
    // key back to it at the next showing.
    bigKeyStartPos = bigKey->GetObject().Position();
    bigKeyStartRot = bigKey->GetObject().Rotation();
}

int Screen_LevelCompleted::MaxKeyCount() {
    return Tarvo::UIManager_Tarvo::OfScreens().MaxKeyCount();
}

void Screen_LevelCompleted::Display() {
    // A flight or a title hide still running from the last showing would finish over this one. Done
    // before the Intro starts, which may animate the same elements.
    KillTweens();
    Screen::Display();
    // Empties the steps and switches the big key and its shine back on, so it has to run before
    // the code below hides them or marks earned steps.
    ResetScreen();
    // The debug count replaces the one in the save data itself, and has to do so before the count
    // is read below.
    if (d_customKeyCount) SaveManager::currentSave().keyCount = d_customKeyCountAmount;
    ResetTitle();

    // Signed, so that an empty row gives -1 in the steps - 1 below instead of wrapping to a huge
    // number.
    const int steps = static_cast<int>(keySteps.size());
    const int saved = SaveManager::currentSave().keyCount;
    // Outside 1..steps there is no step to earn: none earned yet shows the empty row, more than the
    // row holds shows it full.
    if (saved < 0 || saved > steps)
        eng::Log::Warning("ui", "Screen_LevelCompleted: saved key count " + std::to_string(saved) +
                                    " is outside the row of " + std::to_string(steps));
    currentKeyCount = std::clamp(saved, 0, steps);
    // With three steps, a saved 1 gives current step 0 and next step 1. A saved 2 gives current
    // step 1 and next -1, since the last step is not announced as next. A saved 0 gives current
    // step -1.
    currentKeyStep = currentKeyCount - 1;
    nextKeyStep = currentKeyCount < steps - 1 ? currentKeyCount : -1;

    // An empty row has no key to fly and a full one skips the flight, so neither shows the big
    // key.
    if (currentKeyCount == steps || currentKeyCount == 0) {
        bigKey->GetObject().SetActive(false);
        keyBGShine->GetObject().SetActive(false);
    }
    InitNeighboursKeysteps();

    // The save already points at the following level: a saved 5 reads LEVEL 4.
    TXT_level->SetText("LEVEL " + std::to_string(SaveManager::currentSave().level - 1));
    TXT_currency->SetText(std::to_string(SaveManager::currentSave().currencyCount));
    awaitingIntroEnd = true;
}

// Steps before the current one look earned, while the current one only looks ready because its
// earned look pops in later. With a count of 2, step 0 is earned and step 1 is ready.
void Screen_LevelCompleted::InitNeighboursKeysteps() {
    for (int i = 0; i <= currentKeyStep - 1; ++i) keySteps[static_cast<size_t>(i)].ShowEarned();
    if (currentKeyStep >= 0) keySteps[static_cast<size_t>(currentKeyStep)].ShowReady();
}

void Screen_LevelCompleted::NotifyIntroAnimationEnd() {
    if (!awaitingIntroEnd || !IsShown()) return;
    awaitingIntroEnd = false;
    // With no key earned there is no step to index, so the chain goes straight to the Outro.
    if (currentKeyStep < 0) {
        OnEndDisplayKeySteps();
        return;
    }
    UIKeyStep& step = keySteps[static_cast<size_t>(currentKeyStep)];
    // A full row has its big key hidden already, and a step without a ready marker gives the key
    // nowhere to land; both go straight to the pop.
    if (currentKeyCount == static_cast<int>(keySteps.size()) || !step.IMG_keyReady) {
        DisplayNewKeyStep();
        return;
    }

    eng::Object& key = bigKey->GetObject();
    eng::UiPoint target;
    eng::Vec3 local;
    // The marker's pivot is taken to the screen and from there into the key's local space. If
    // either conversion fails, the key moves to the marker's plain position instead.
    if (UICanvasPoints::ScreenPivot(step.IMG_keyReady->GetObject(), target) &&
        UICanvasPoints::LocalPositionAt(key, target, local))
        eng::tweens::LocalMove(key, local, 0.5f).SetEase(eng::EaseType::OutCubic);
    else
        eng::tweens::Move(key, step.IMG_keyReady->GetObject().Position(), 0.5f)
            .SetEase(eng::EaseType::OutCubic);
    eng::tweens::LocalRotateEuler(key, {0, 0, 360}, 0.2f).SetDelay(0.3f);
    // The 0.3 s delay plus 0.2 s ends together with the 0.5 s move, so this callback also marks
    // the landing.
    eng::tweens::Scale(key, 0.3f, 0.2f)
        .SetDelay(0.3f)
        .SetEase(eng::EaseType::OutCubic)
        .SetLink(this)
        .OnComplete([this] {
            if (IsShown()) DisplayNewKeyStep();
        });
    eng::tweens::Scale(keyBGShine->GetObject(), 0.0f, 0.2f).SetEase(eng::EaseType::OutCubic);
}

// Needs a valid currentKeyStep, which NotifyIntroAnimationEnd checks first. The chain continues
// from the pop's callback, or directly at the end when the step has no earned look.
void Screen_LevelCompleted::DisplayNewKeyStep() {
    bigKey->GetObject().SetActive(false);
    UIKeyStep& step = keySteps[static_cast<size_t>(currentKeyStep)];
    if (step.IMG_keyValidate) {
        eng::Object& earned = step.IMG_keyValidate->GetObject();
        earned.SetActive(true);
        if (step.FX_splash) step.FX_splash->Play();
        earned.SetLocalScale({0, 0, 0});
        eng::tweens::Scale(earned, 1.0f, 0.2f)
            .SetEase(eng::EaseType::OutBack, 6.0f)
            .SetLink(this)
            .OnComplete([this] {
                if (IsShown()) OnEndDisplayKeySteps();
            });
    }
    step.TintLink(step.enabledColor);
    // The next step's marker grows alongside the pop, and nothing waits for it.
    if (nextKeyStep >= 0) {
        if (eng::RectTransform* ready = keySteps[static_cast<size_t>(nextKeyStep)].IMG_keyReady) {
            eng::Object& marker = ready->GetObject();
            marker.SetActive(true);
            marker.SetLocalScale({0, 0, 0});
            eng::tweens::Scale(marker, 1.0f, 0.1f).SetEase(eng::EaseType::OutBack);
        }
    }
    // Without an earned look to pop there is nothing to wait for.
    if (!step.IMG_keyValidate) OnEndDisplayKeySteps();
}

// The UI manager is told with or without an animator: after the Outro, or at once. The title
// leaves only while the count is below the manager's maximum, so it stays up for a full row.
void Screen_LevelCompleted::OnEndDisplayKeySteps() {
    if (uiAnimator) uiAnimator->Play(eng::UIAnimationKind::Outro, [this] { OnEndOutroAnimation(); });
    if (currentKeyCount < MaxKeyCount()) HideTitle(1.0f);
    if (!uiAnimator) OnEndOutroAnimation();
}

void Screen_LevelCompleted::OnEndOutroAnimation() {
    Tarvo::UIManager_Tarvo::OfScreens().ScreenLevelCompleted_NotifyOutroEnd();
}

namespace {

// The lambdas keep a raw pointer, so the graphic must outlive the tween. The tween is made on the
// graphic's own object, which is how KillTweens reaches it.
eng::Tween FadeTo(eng::Graphic& graphic, float alpha, float duration) {
    eng::Graphic* g = &graphic;
    return eng::tweens::Float(
        graphic.GetObject(), [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration);
}

}  // namespace

void Screen_LevelCompleted::HideTitle(float delay) {
    eng::Graphic* title[] = {IMG_win_bg, TXT_level, TXT_win};
    for (eng::Graphic* g : title) {
        FadeTo(*g, 0.0f, 0.3f).SetDelay(delay).SetEase(eng::EaseType::InBack);
        eng::tweens::Scale(g->GetObject(), 0.2f, 0.3f).SetDelay(delay).SetEase(eng::EaseType::InBack);
    }
}

void Screen_LevelCompleted::ResetTitle() {
    eng::Graphic* title[] = {IMG_win_bg, TXT_level, TXT_win};
    for (eng::Graphic* g : title) {
        g->SetAlpha(1);
        g->GetObject().SetLocalScale({1, 1, 1});
    }
}

// Covers the objects that the flight and HideTitle animate; an element given a new tween has to be
// listed here too. The values a stopped tween leaves behind are put right by ResetScreen and
// ResetTitle.
void Screen_LevelCompleted::KillTweens() {
    for (UIKeyStep& step : keySteps) step.KillTweens();
    eng::Graphic* animated[] = {bigKey, keyBGShine, IMG_win_bg, TXT_level, TXT_win};
    for (eng::Graphic* g : animated) eng::tweens::Of(g->GetObject()).Kill();
}

void Screen_LevelCompleted::ResetScreen() {
    ResetKeySteps();
    ResetBigKey();
}

void Screen_LevelCompleted::ResetKeySteps() {
    for (UIKeyStep& step : keySteps) step.ShowEmpty();
}

void Screen_LevelCompleted::ResetBigKey() {
    eng::Object& key = bigKey->GetObject();
    key.SetActive(true);
    key.SetPositionAndRotation(bigKeyStartPos, bigKeyStartRot);
    key.SetLocalScale({1, 1, 1});
    eng::Object& shine = keyBGShine->GetObject();
    shine.SetActive(true);
    shine.SetLocalScale({1, 1, 1});
}

}  // namespace Brantik
