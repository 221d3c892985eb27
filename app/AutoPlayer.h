#pragma once
// A built-in player for headless runs: taps fast while the run-up gauge is up, taps at living enemies
// during the ride, and presses the screens' buttons between levels.

#include <vector>

namespace eng {
class World;
}
namespace Brantik {
class UIButton;
}

namespace Tarvo {

class Character;

class AutoPlayer {
public:
    // Room for a floor's characters and a screen's buttons, so looking never allocates.
    explicit AutoPlayer(eng::World& world) : world(world) {
        characters.reserve(512);
        buttons.reserve(64);
    }
    // Feeds this frame's pointer; call after Input::BeginFrame.
    void Feed();

private:
    eng::World& world;
    // Reused between taps, so the player does not allocate in the frame.
    std::vector<Character*> characters;
    std::vector<Brantik::UIButton*> buttons;
    long frame = 0;
    bool down = false;
};

}  // namespace Tarvo
