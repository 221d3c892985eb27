#pragma once
// Stands in for a rewarded video: a countdown with a Finish button. Either ends the "video" and the
// UI manager goes back to the screen that asked for it. The countdown runs on real time, so slow
// motion or a paused game does not hold it.

#include "kit/ui/Screen.h"

namespace eng {
class Text;
}

namespace Brantik {

class UIButton;

class Screen_Debug_Rewarded : public Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_Debug_Rewarded>& t);

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // Seconds, real time.
    float TimeLeft() const { return timeLeft; }

    int videoDuration = 30;  // seconds
    UIButton* BTN_finish = nullptr;
    eng::Text* TXT_timeLeft = nullptr;

private:
    void WriteTimeLeft();
    void FinishVideo();
    void BTN_finish_OnClick() { FinishVideo(); }

    float timeLeft = 0.0f;
    // The video ends once per showing, also when the return screen never hides this one.
    bool finished = false;
};

}  // namespace Brantik
