#include "app/AutoPlayer.h"

#include "platform/core/Input.h"
#include "platform/core/World.h"

namespace Tarvo {

void AutoPlayer::Feed() {
    ++frame;
    // Lift one frame after every touch, so each touch is a fresh tap.
    if (down) {
        eng::Input::FeedPointerUp();
        down = false;
        return;
    }
    // Ten taps a second at the middle of the screen: enough to start the game and fill a run-up.
    if (frame % 6 == 0) {
        eng::Input::FeedPointerDown(static_cast<float>(eng::Screen::Width()) * 0.5f,
                                    static_cast<float>(eng::Screen::Height()) * 0.5f);
        down = true;
    }
}

}  // namespace Tarvo
