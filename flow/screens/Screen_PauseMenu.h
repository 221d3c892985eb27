#pragma once
// The pause menu over the frozen game: resume, restart the floor, and the sound, music and
// vibration switches of the player's settings. Opened from the in-game display's pause button or
// when the game loses focus; while it is shown the world is paused (no game time, no physics).

#include "kit/ui/Screen.h"

namespace eng {
class Text;
}

namespace Brantik {
class UIButton;
}

namespace Tarvo {

class Screen_PauseMenu : public Brantik::Screen {
public:
    static void Describe(eng::TypeBuilder<Screen_PauseMenu>& t);

    void Display() override;
    void Hide() override;
    bool IsOpen() const;

    void OnEnable() override;
    void OnDisable() override;

    Brantik::UIButton* BTN_resume = nullptr;
    Brantik::UIButton* BTN_restart = nullptr;
    Brantik::UIButton* BTN_sound = nullptr;
    Brantik::UIButton* BTN_music = nullptr;
    Brantik::UIButton* BTN_vibration = nullptr;
    eng::Text* TXT_sound = nullptr;
    eng::Text* TXT_music = nullptr;
    eng::Text* TXT_vibration = nullptr;

private:
    void BTN_resume_OnClick();
    void BTN_restart_OnClick();
    void BTN_sound_OnClick();
    void BTN_music_OnClick();
    void BTN_vibration_OnClick();
    void RefreshLabels();
};

}  // namespace Tarvo
