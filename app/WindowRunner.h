#pragma once
// Plays the game in a window: the SDL backend feeds input and draws what the world's render service
// builds each frame.

#include "app/CommandLine.h"

namespace Tarvo {

// Returns the process exit code. Without a display it says so in one line and points to --headless.
int RunInWindow(const CommandLine& options);

}  // namespace Tarvo
