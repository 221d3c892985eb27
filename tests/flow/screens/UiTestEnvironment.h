#pragma once
// What every screen test sets up and puts back: quiet logs, the headless screen size, a clear pointer
// and a fresh save in memory (the previous one restored afterwards). Hold one as the fixture's first
// member. (A new world starts at time scale 1 by itself.)

#include "kit/SaveManager.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace ui_test {

struct UiTestEnvironment {
    UiTestEnvironment() {
        eng::Log::SetEchoToStderr(false);
        eng::Screen::SetSize(1080, 1920);
        eng::Input::Reset();
        previousSave = Brantik::SaveManager::currentSave;
        Brantik::SaveManager::currentSave = {};
    }
    ~UiTestEnvironment() {
        eng::Input::Reset();
        Brantik::SaveManager::currentSave = previousSave;
        eng::Log::SetEchoToStderr(true);
    }
    UiTestEnvironment(const UiTestEnvironment&) = delete;
    UiTestEnvironment& operator=(const UiTestEnvironment&) = delete;

    Brantik::GameData previousSave;
};

}  // namespace ui_test
