#pragma once
// Plays the game in a window: the SDL backend feeds input and draws what the world's render service
// builds each frame.

#include "app/CommandLine.h"
#include "app/GameApp.h"

namespace Tarvo {

// Returns the process exit code. Without a display it says so in one line and points to --headless.
// With AfterRun::ExitProcess a run that played ends the process once the game has quit and saved.
int RunInWindow(const CommandLine& options, AfterRun after = AfterRun::TearDown);

}  // namespace Tarvo
