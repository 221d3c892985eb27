#pragma once
// The character type of every opponent: a waiting pose, a delayed reaction when its group is
// entered, the one-time tutorial hint, the celebration when the player dies, and the kill chain that
// turns fast successive kills into a rising score.

#include <cstdint>

#include "gameplay/characters/Character.h"
#include "platform/core/Callbacks.h"

namespace eng {
class Image;
class CanvasGroup;
}  // namespace eng

namespace Tarvo {

enum class EnemyAction : std::int32_t { Idle = 0, Shooting = 1, Dead = 2 };

class Enemy : public Character {
public:
    // Class-wide for the whole run (not reset between levels). Times are game seconds.
    static inline float lastDeathTime = 0.0f;
    static inline int chainKillCount = 1;
    static inline float multiKillDeltaTime = 0.2f;
    // Raised with the chain length when a kill continues a chain (2, 3, ...). The UI's kill labels
    // listen here, so a level without a UI loaded still plays.
    static eng::CallbackList<int> OnChainKill;
    // Raised with the enemy and the points its death scored. The game's manager adds them to the
    // score (it listens from its creation, so before the display, which pops them at the body).
    static eng::CallbackList<Enemy*, int> OnKillScored;

    // Raised `delayToDetectPlayer` real seconds after the group was entered; behaviours start here.
    eng::Action OnPlayerDetected;
    EnemyAction CurrentEnemyAction = EnemyAction::Idle;

    bool IsEnemy() const override { return true; }

    void EnemyGroup_NotifyMainCharaDetected();
    // The player's first shot after the tutorial hint appeared: the hint has done its job.
    static void NotifyPlayerShot();
    void EnemyGroup_NotifyMainCharaDeath();
    void Die() override;
    void OnFirstFrame() override;

    static void Describe(eng::TypeBuilder<Enemy>& t);

    eng::Image* img_alerted = nullptr;
    eng::CanvasGroup* tutoGroup = nullptr;
    int position = 0;
    float delayToDetectPlayer = 0.0f;  // real seconds

    void OnDestroy() override;

private:
    void HideTutorial();
    // The enemy whose tutorial hint is up, if any.
    static inline Enemy* tutorialShownBy = nullptr;
};

// Pop-ins shared by the enemies' world-space displays: scale from zero with out-back easing and a
// fade in, both 0.25 s of game time.
void PopInImage(eng::Image& image, float overshoot);
void PopInCanvasGroup(eng::CanvasGroup& group, float overshoot);
void FadeImage(eng::Image& image, float to, float duration);
void FadeCanvasGroup(eng::CanvasGroup& group, float to, float duration);

}  // namespace Tarvo
