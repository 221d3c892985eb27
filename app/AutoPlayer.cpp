#include "app/AutoPlayer.h"

#include <algorithm>
#include <random>
#include <vector>

#include "flow/UIManager_Tarvo.h"
#include "flow/screens/Screen_HUD.h"
#include "gameplay/characters/Character.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/TapFastSequence.h"
#include "kit/GameManager.h"
#include "kit/ui/UIButton.h"
#include "platform/camera/CameraBrain.h"
#include "platform/canvas/Canvas.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Tarvo {

namespace {
// Where an enemy's middle is on screen, if it is alive and in view; `depth` is its distance along the
// view.
bool EnemyOnScreen(const eng::CameraBrain& brain, const Character& c, eng::Vec3& screen, float& depth) {
    if (!c.IsEnemy() || c.IsDead || !c.Body()) return false;
    const eng::Object* aim = c.Body()->Center() ? c.Body()->Center() : &c.Body()->GetObject();
    eng::Vec3 v = brain.WorldToViewportPoint(aim->Position());
    if (v.z <= 0.0f || v.x < 0.02f || v.x > 0.98f || v.y < 0.02f || v.y > 0.98f) return false;
    screen = {v.x * static_cast<float>(eng::Screen::Width()), v.y * static_cast<float>(eng::Screen::Height()),
              0};
    depth = v.z;
    return true;
}
// The screen point of the nearest living enemy in view, if any.
bool NearestEnemyOnScreen(eng::World& world, std::vector<Character*>& characters, eng::Vec3& screen) {
    auto* brain = world.FindService<eng::CameraBrain>();
    if (!brain) return false;
    characters.clear();
    world.FindObjectsOfType(characters);
    float best = 1e30f;
    bool found = false;
    for (Character* c : characters) {
        eng::Vec3 at;
        float depth = 0;
        if (!EnemyOnScreen(*brain, *c, at, depth)) continue;
        if (depth < best) {
            best = depth;
            screen = at;
            found = true;
        }
    }
    return found;
}
// The in-game display's pause button, if it is loaded.
const Brantik::UIButton* PauseButton() {
    const Tarvo::UIManager_Tarvo* ui = Tarvo::UIManager_Tarvo::Instance();
    return ui && ui->Screens().screen_hud ? ui->Screens().screen_hud->BTN_pause : nullptr;
}
// Whether a tap at `at` would press the pause button instead of reaching the world.
bool OnPauseButton(const eng::Vec3& at) {
    const Brantik::UIButton* pause = PauseButton();
    if (!pause || !pause->IsActiveAndEnabled()) return false;
    auto* rect = pause->GetObject().GetComponent<eng::RectTransform>();
    if (!rect) return false;
    eng::PixelRect r = rect->ScreenRect();
    return at.x >= r.x && at.x <= r.x + r.width && at.y >= r.y && at.y <= r.y + r.height;
}
// The centre of a button on screen, if any is up. Taps go round the buttons that are up, the last
// drawn (on top) first: a screen whose top button does nothing yet (a chest room's spent cell) still
// gets its way out pressed.
bool ButtonOnScreen(eng::World& world, std::vector<Brantik::UIButton*>& buttons, long& presses,
                    eng::Vec3& screen) {
    buttons.clear();
    world.FindObjectsOfType(buttons);
    // The built-in player never pauses.
    const Brantik::UIButton* pause = PauseButton();
    std::erase_if(buttons, [pause](Brantik::UIButton* b) {
        if (!b->IsActiveAndEnabled() || b == pause) return true;
        auto* rect = b->GetObject().GetComponent<eng::RectTransform>();
        if (!rect) return true;
        eng::PixelRect r = rect->ScreenRect();
        return r.width <= 0 || r.height <= 0;
    });
    if (buttons.empty()) return false;
    std::size_t pick = buttons.size() - 1 - static_cast<std::size_t>(presses++) % buttons.size();
    eng::PixelRect r = buttons[pick]->GetObject().GetComponent<eng::RectTransform>()->ScreenRect();
    screen = {r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0};
    return true;
}
}  // namespace

AutoPlayer::AutoPlayer(eng::World& world, std::optional<AutoPlayerSkill> skill, std::uint32_t seed)
    : world(world), aimError(seed), skill(skill), timing(seed ^ 0x9E3779B9u) {
    characters.reserve(512);
    buttons.reserve(64);
}

void AutoPlayer::Feed() {
    if (skill)
        FeedAtSkill();
    else
        FeedAtFixedPace();
}

void AutoPlayer::FeedAtFixedPace() {
    // Lift one frame after every touch, so each touch is a fresh tap.
    if (down) {
        eng::Input::FeedPointerUp();
        down = false;
        return;
    }
    // Ten taps a second: enough to start the game and keep the run-up gauge full. An aimed tap at an
    // enemy takes a person longer, so the next one comes later.
    if (++framesSinceTap < framesToNextTap) return;
    eng::Vec3 at{static_cast<float>(eng::Screen::Width()) * 0.5f,
                 static_cast<float>(eng::Screen::Height()) * 0.5f, 0};
    // While a level is being played the taps go to the enemies; once it is decided (won or lost)
    // they go to the screen's button, whatever is still standing in view, so a run goes on from floor
    // to floor.
    Brantik::GameManager* manager = Brantik::GameManager::Current();
    bool playing = manager && manager->IsLevelStarted() && !manager->LevelHasEnded();
    // The run-up wants taps, as fast as can be, anywhere.
    TapFastSequence* runUp = TapFastSequence::Instance();
    bool runningUp = runUp && runUp->IsSequenceStarted();
    bool aimed = false;
    if (playing && !runningUp) {
        aimed = NearestEnemyOnScreen(world, characters, at);
        if (aimed) {
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            float reach = kAimError * static_cast<float>(eng::Screen::Width());
            at.x += unit(aimError) * reach;
            at.y += unit(aimError) * reach;
        }
    } else {
        ButtonOnScreen(world, buttons, buttonPresses, at);
    }
    eng::Input::FeedPointerDown(at.x, at.y);
    down = true;
    framesSinceTap = 0;
    framesToNextTap = aimed ? kFramesBetweenAimedTaps : kFramesBetweenTaps;
}

namespace {
// How much one run-up attempt's pace differs from the next (a share of the skill's pace), and how
// much one tap's timing wanders around it.
constexpr float kPaceSpreadPerAttempt = 0.06f;
constexpr float kTapTimingSpread = 0.15f;
constexpr float kReactionSpread = 0.25f;
// A bullet fired in slow motion reaches a group in about a second and a half of real time: until then
// the player trusts it and turns to another enemy.
constexpr long kFramesTrustingAShot = 84;
// A touch is down for one frame and up for the next: no tap comes sooner.
constexpr double kShortestTap = 2.0;
}  // namespace

double AutoPlayer::RunUpTapFrames() {
    std::uniform_real_distribution<double> wander(1.0 - kTapTimingSpread, 1.0 + kTapTimingSpread);
    return std::max(kShortestTap, 60.0 / runUpPace * wander(timing));
}

double AutoPlayer::ReactionFrames() {
    std::normal_distribution<double> wander(1.0, kReactionSpread);
    return std::max(kShortestTap, 60.0 * skill->reactionSeconds * std::clamp(wander(timing), 0.5, 2.0));
}

bool AutoPlayer::RecentlyShot(const Character* c) const {
    for (const Shot& shot : shots)
        if (shot.at == c && shot.frame >= 0 && frame - shot.frame < kFramesTrustingAShot) return true;
    return false;
}

Character* AutoPlayer::PickTarget(eng::Vec3& screen) {
    auto* brain = world.FindService<eng::CameraBrain>();
    if (!brain) return nullptr;
    characters.clear();
    world.FindObjectsOfType(characters);
    Character* best = nullptr;
    float bestDepth = 1e30f;
    bool bestIsFresh = false;
    for (Character* c : characters) {
        eng::Vec3 at;
        float depth = 0;
        if (!EnemyOnScreen(*brain, *c, at, depth)) continue;
        // One no bullet is on its way to comes first; among equals, the nearest.
        bool fresh = !RecentlyShot(c);
        if ((fresh && !bestIsFresh) || (fresh == bestIsFresh && depth < bestDepth)) {
            best = c;
            bestDepth = depth;
            bestIsFresh = fresh;
            screen = at;
        }
    }
    return best;
}

void AutoPlayer::FeedAtSkill() {
    ++frame;
    if (down) {
        eng::Input::FeedPointerUp();
        down = false;
        return;
    }
    Brantik::GameManager* manager = Brantik::GameManager::Current();
    bool playing = manager && manager->IsLevelStarted() && !manager->LevelHasEnded();
    TapFastSequence* runUp = TapFastSequence::Instance();
    bool runningUp = runUp && runUp->IsSequenceStarted();
    if (runningUp && !wasRunningUp) {
        // A new attempt: a pace of its own, and the first tap once the player has seen the gauge.
        std::normal_distribution<float> attempt(1.0f, kPaceSpreadPerAttempt);
        runUpPace = skill->tapsPerSecond * std::clamp(attempt(timing), 0.75f, 1.25f);
        nextTapFrame = static_cast<double>(frame) + ReactionFrames();
        target = nullptr;
    }
    wasRunningUp = runningUp;

    eng::Vec3 at{static_cast<float>(eng::Screen::Width()) * 0.5f,
                 static_cast<float>(eng::Screen::Height()) * 0.5f, 0};
    if (runningUp) {
        if (static_cast<double>(frame) < nextTapFrame) return;
        // Counted from when the tap was due, so the pace holds over the whole run-up.
        nextTapFrame = std::max(nextTapFrame + RunUpTapFrames(), static_cast<double>(frame) + kShortestTap);
    } else if (playing) {
        // A target is seen, then tapped a reaction later; with none in view there is nothing to tap.
        if (!target) {
            target = PickTarget(targetScreen);
            if (!target) return;
            nextTapFrame = std::max(nextTapFrame, static_cast<double>(frame) + ReactionFrames());
            return;
        }
        if (static_cast<double>(frame) < nextTapFrame) return;
        // The tap goes where the target is now if it still stands in view; one that fell meanwhile
        // (a barrel, another bullet) is given up and another is looked for.
        auto* brain = world.FindService<eng::CameraBrain>();
        characters.clear();
        world.FindObjectsOfType(characters);
        float depth = 0;
        bool standing = brain &&
                        std::find(characters.begin(), characters.end(), target) != characters.end() &&
                        EnemyOnScreen(*brain, *target, targetScreen, depth);
        if (!standing) {
            target = nullptr;
            return;
        }
        std::normal_distribution<float> spread(0.0f,
                                               skill->aimError * static_cast<float>(eng::Screen::Width()));
        at = targetScreen;
        at.x += spread(aimError);
        at.y += spread(aimError);
        // A player keeps the thumb off the pause button: an enemy behind it waits for a clearer look.
        if (OnPauseButton(at)) {
            target = nullptr;
            return;
        }
        shots[nextShot] = {target, frame};
        nextShot = (nextShot + 1) % shots.size();
        target = nullptr;
        nextTapFrame = static_cast<double>(frame) + kShortestTap;
    } else {
        // Between levels: the screens' buttons, each once it has been read.
        if (static_cast<double>(frame) < nextTapFrame) return;
        ButtonOnScreen(world, buttons, buttonPresses, at);
        nextTapFrame = static_cast<double>(frame) + ReactionFrames();
    }
    eng::Input::FeedPointerDown(at.x, at.y);
    down = true;
}

}  // namespace Tarvo
