#pragma once
// A built-in player for headless runs: taps fast while the run-up gauge is up, taps at living enemies
// during the ride, and presses the screens' buttons between levels.

namespace eng {
class World;
}

namespace Tarvo {

class AutoPlayer {
public:
    explicit AutoPlayer(eng::World& world) : world(world) {}
    // Feeds this frame's pointer; call after Input::BeginFrame.
    void Feed();

private:
    eng::World& world;
    long frame = 0;
    bool down = false;
};

}  // namespace Tarvo
