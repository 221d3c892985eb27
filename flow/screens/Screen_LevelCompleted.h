#pragma once
// The key-progress completion screen: a row of key steps, the ones already earned validated; when
// the Intro ends a big key flies into the step of the key just earned, the step pops in with a
// splash, and the Outro hands over to the UI manager (the chest room follows once the row is full).

#include <vector>

#include "flow/screens/UIKeyStep.h"
#include "kit/ui/Screen.h"
#include "platform/core/Math.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace Brantik {

class Screen_LevelCompleted : public Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_LevelCompleted>& t);

    void OnCreate() override;
    void Display() override;
    // Wired to the end of the Intro in the scene.
    void NotifyIntroAnimationEnd();

    int CurrentKeyCount() const { return currentKeyCount; }
    // Indices into keySteps; -1 for none.
    int CurrentKeyStep() const { return currentKeyStep; }
    int NextKeyStep() const { return nextKeyStep; }

    std::vector<UIKeyStep> keySteps;
    eng::Image* bigKey = nullptr;
    eng::Image* keyBGShine = nullptr;
    eng::Object* chestProgressGroup = nullptr;
    eng::Image* IMG_win_bg = nullptr;
    eng::Text* TXT_win = nullptr;
    eng::Text* TXT_level = nullptr;
    eng::Text* TXT_currency = nullptr;
    bool d_customKeyCount = false;
    int d_customKeyCountAmount = 3;

protected:
    void ResetScreen() override;
    void OnEndDisplayKeySteps();
    void OnEndOutroAnimation();

private:
    void InitNeighboursKeysteps();
    void DisplayNewKeyStep();
    void HideTitle(float delay);
    void ResetTitle();
    void ResetKeySteps();
    void ResetBigKey();
    void KillTweens();
    int MaxKeyCount();

    int currentKeyCount = 0;
    int currentKeyStep = -1;
    int nextKeyStep = -1;
    eng::Vec3 bigKeyStartPos{};
    eng::Quat bigKeyStartRot{};
    // Set between Display and the hand-over, so a second end of the Intro does not fly the key twice.
    bool awaitingIntroEnd = false;
};

}  // namespace Brantik
