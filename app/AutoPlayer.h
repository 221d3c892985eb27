#pragma once
// A built-in player for headless runs: taps fast while the run-up gauge is up, taps at living enemies
// during the ride, and presses the screens' buttons between levels. Its aim at an enemy is off by a
// little, from a generator of its own (the game's draws stay the game's and a run repeats), so it
// wins most floors and loses some, as a person would.
//
// Without a skill it keeps one fixed pace (the pace the recorded runs were made with). With one it
// plays as a person of that skill: a run-up pace of its own on each attempt, a reaction time before
// each aimed tap, taps spread around the target, and once it has fired at an enemy it turns to the
// next one while the bullet flies.

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "app/AutoPlayerSkill.h"
#include "platform/core/Math.h"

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
    static constexpr std::uint32_t kDefaultSeed = 20261223u;

    // Room for a floor's characters and a screen's buttons, so looking never allocates.
    explicit AutoPlayer(eng::World& world, std::optional<AutoPlayerSkill> skill = std::nullopt,
                        std::uint32_t seed = kDefaultSeed);
    // Feeds this frame's pointer; call after Input::BeginFrame.
    void Feed();

    // The pace drawn for the current run-up attempt (taps a second); 0 without a skill.
    float RunUpPace() const { return runUpPace; }

private:
    void FeedAtFixedPace();
    void FeedAtSkill();
    // Frames until the next tap: the run-up pace or the reaction time, each drawn around the skill's.
    double RunUpTapFrames();
    double ReactionFrames();
    // The nearest living enemy in view that no bullet of ours is on its way to (else the nearest).
    Character* PickTarget(eng::Vec3& screen);
    bool RecentlyShot(const Character* c) const;

    eng::World& world;
    // Reused between taps, so the player does not allocate in the frame.
    std::vector<Character*> characters;
    std::vector<Brantik::UIButton*> buttons;
    // Frames from one tap to the next (60 a second), and the aim's error: up to this share of the
    // screen's width off the enemy, in any direction.
    static constexpr int kFramesBetweenTaps = 6;
    static constexpr int kFramesBetweenAimedTaps = 20;
    static constexpr float kAimError = 0.06f;
    std::minstd_rand aimError;
    long buttonPresses = 0;
    int framesSinceTap = 0;
    int framesToNextTap = kFramesBetweenTaps;
    bool down = false;

    // With a skill. Time is counted in frames fed, real time at 60 a second.
    std::optional<AutoPlayerSkill> skill;
    // The timing draws apart from the aim's, so a change of pace leaves the aim's sequence alone.
    std::minstd_rand timing;
    long frame = 0;
    double nextTapFrame = 0;
    bool wasRunningUp = false;
    float runUpPace = 0;
    // The enemy being aimed at, and the enemies fired at lately with the frame of the shot: a bullet
    // in slow motion takes a second or more to arrive, and a player trusts it for that long.
    Character* target = nullptr;
    eng::Vec3 targetScreen{};
    struct Shot {
        const Character* at = nullptr;
        long frame = -1;
    };
    std::array<Shot, 16> shots{};
    std::size_t nextShot = 0;
};

}  // namespace Tarvo
