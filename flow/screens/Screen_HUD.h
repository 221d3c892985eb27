#pragma once
// The in-game display: the running score (bumps at each change), the coin count (fades away soon
// after the display appears) and the double, triple and multi kill labels with their bursts. The
// kill labels run on real time so slow motion does not stretch them. Not a registered screen: once
// shown it stays until the scene reloads.

#include <vector>

#include "kit/ui/Screen.h"
#include "platform/core/Math.h"
#include "platform/tween/EaseContent.h"
#include "platform/tween/TweenSystem.h"

namespace eng {
class Text;
class CanvasGroup;
class RectTransform;
class ParticleSystemComponent;
}  // namespace eng

namespace Brantik {

class UIButton;

class Screen_HUD : public Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_HUD>& t);

    void Display() override;
    void Hide() override;

    void UpdateCurrencyText();
    // Writes the score and bumps it once (real time).
    void UpdateScoreText(int score);
    // Fades the score out (0.3 s, game time), and back in.
    void HideScore();
    void DisplayScore();
    // 2: double, 3: triple, 4 or more: multi; the labels still showing shrink away.
    void DisplayKillFeedbacks(int killNumber);
    // A "+200" that pops at `worldPosition` and flies to the score (real time).
    void ShowScorePopup(eng::Vec3 worldPosition, int points);
    // The first level's tutorial is shown by the enemy itself.
    void DisplayTutoOnEnemy(eng::Vec3 enemyPosition) { (void)enemyPosition; }

    // Not in the screen registry, so hiding every screen leaves the display alone.
    void OnCreate() override;
    void OnUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    // The pause button goes when the level ends: there is nothing left to pause.
    void SetPauseButtonShown(bool shown);

    eng::Text* TXT_currency = nullptr;
    eng::CanvasGroup* currencyGroup = nullptr;
    eng::Text* TXT_score = nullptr;
    eng::RectTransform* RT_doubleKill = nullptr;
    eng::RectTransform* RT_tripleKill = nullptr;
    eng::RectTransform* RT_multiKill = nullptr;
    eng::ParticleSystemComponent* FX_doubleKill = nullptr;
    eng::ParticleSystemComponent* FX_tripleKill = nullptr;
    eng::ParticleSystemComponent* FX_multiKill = nullptr;
    float killFeedbacks_duration = 0.2f;  // seconds, real time
    eng::EaseType killFeedbacks_ease = eng::EaseType::Linear;
    float killFeedbacks_delay = 0.3f;     // seconds, real time
    float killFeedbacks_rotation = 3.0f;  // degrees about the screen axis
    eng::RectTransform* tutoContainer = nullptr;
    bool updateTuto = false;
    eng::RectTransform* canvasTransform = nullptr;
    eng::Vec3 enemyPos{};
    // The score popups, used in turn: the oldest one still flying is taken over.
    std::vector<eng::Text*> scorePopups;
    float popupHold = 0.3f;      // real seconds at the enemy after the pop
    float popupFlyTime = 0.45f;  // real seconds to the score

    // Opens the pause menu (through the UI manager).
    Brantik::UIButton* BTN_pause = nullptr;

    eng::TweenHandle ResetTween1;
    eng::TweenHandle ResetTween2;

private:
    void BTN_pause_OnClick();
    void ShowKillLabel(eng::RectTransform* label, eng::ParticleSystemComponent* fx);
    eng::TweenHandle ShrinkIfShown(eng::RectTransform* label);
    // The canvas point (about the canvas centre) of a world position.
    eng::Vec3 CanvasPointOf(eng::Vec3 worldPosition) const;

    size_t nextPopup = 0;
};

}  // namespace Brantik
