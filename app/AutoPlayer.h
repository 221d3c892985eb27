#pragma once
// A built-in player for headless runs: taps fast while the run-up gauge is up, taps at living enemies
// during the ride, and presses the screens' buttons between levels. Its aim at an enemy is off by a
// little, from a generator of its own (the game's draws stay the game's and a run repeats), so it
// wins most floors and loses some, as a person would.

#include <random>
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
    // Frames from one tap to the next (60 a second), and the aim's error: up to this share of the
    // screen's width off the enemy, in any direction.
    static constexpr int kFramesBetweenTaps = 6;
    static constexpr int kFramesBetweenAimedTaps = 20;
    static constexpr float kAimError = 0.06f;
    std::minstd_rand aimError{20261223u};
    long buttonPresses = 0;
    int framesSinceTap = 0;
    int framesToNextTap = kFramesBetweenTaps;
    bool down = false;
};

}  // namespace Tarvo
