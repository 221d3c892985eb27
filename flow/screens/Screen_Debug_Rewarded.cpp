/*
 * Counts down from videoDuration each time the screen is enabled and reports the end to the UI
 * manager once. The timer and the Finish button meet in FinishVideo, where the finished flag lets
 * through whichever comes first.
 */
#include "flow/screens/Screen_Debug_Rewarded.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/UIManager_Tarvo.h"
#include "kit/ui/UIButton.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace Brantik {

void Screen_Debug_Rewarded::Describe(eng::TypeBuilder<Screen_Debug_Rewarded>& t) {
    t.Base<Screen>()
        .Field("videoDuration", &Screen_Debug_Rewarded::videoDuration)
        .Field("BTN_finish", &Screen_Debug_Rewarded::BTN_finish)
        .Required()
        .Field("TXT_timeLeft", &Screen_Debug_Rewarded::TXT_timeLeft)
        .Required();
}

void Screen_Debug_Rewarded::OnEnable() {
    Screen::OnEnable();
    BTN_finish->OnClick.Add(this, &Screen_Debug_Rewarded::BTN_finish_OnClick);
    timeLeft = static_cast<float>(videoDuration);
    finished = false;
    WriteTimeLeft();
}

void Screen_Debug_Rewarded::OnDisable() {
    Screen::OnDisable();
    BTN_finish->OnClick.Remove(this, &Screen_Debug_Rewarded::BTN_finish_OnClick);
}

void Screen_Debug_Rewarded::OnUpdate() {
    if (finished) return;
    timeLeft -= eng::Time::UnscaledDeltaTime();
    WriteTimeLeft();
    if (timeLeft <= 0.0f) FinishVideo();
}

// Rounds up, so 29.2 s left reads 30 and 0.4 s reads 1; 0 appears only when the time is used up.
void Screen_Debug_Rewarded::WriteTimeLeft() {
    // Never below 0, nor "-0", in the last frame.
    int seconds = static_cast<int>(std::max(0.0f, std::ceil(timeLeft)));
    TXT_timeLeft->SetText("Time left: " + std::to_string(seconds) + "s");
}

void Screen_Debug_Rewarded::FinishVideo() {
    if (finished) return;
    // Set before the manager is told, so a call that comes back here during the notification finds
    // the video already ended.
    finished = true;
    Tarvo::UIManager_Tarvo::OfScreens().ScreenDebugRewarded_NotifyFinishVideo();
}

}  // namespace Brantik
