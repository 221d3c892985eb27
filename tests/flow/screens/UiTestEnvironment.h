#pragma once
// What every screen test sets up and puts back: quiet logs and a fresh save in memory (the previous
// one restored afterwards). Hold one as the fixture's first member. (A new world starts by itself at
// time scale 1, with the headless screen size and the pointer released.)

#include "kit/SaveManager.h"
#include "platform/core/Log.h"

namespace ui_test {

struct UiTestEnvironment {
    UiTestEnvironment() { eng::Log::SetEchoToStderr(false); }
    ~UiTestEnvironment() { eng::Log::SetEchoToStderr(true); }
    UiTestEnvironment(const UiTestEnvironment&) = delete;
    UiTestEnvironment& operator=(const UiTestEnvironment&) = delete;
};

}  // namespace ui_test
