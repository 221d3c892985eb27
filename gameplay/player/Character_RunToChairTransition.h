#pragma once
// The jump onto the chair: a salto of 2.21 seconds of game time from the start line to the seat.
// During the salto's second second the chair falls behind by the gap that separated it from the
// character, so the character comes down over the seat; at the landing the ride takes over, and the
// shooting one frame later.

#include "gameplay/characters/Character.h"

namespace eng {
class Object;
}

namespace Tarvo {

class Chair;
class ChairShootingAbility;
class Character_ChairRiding;

class Character_RunToChairTransition : public CharacterComponent {
public:
    // Game seconds since the jump began at which the salto's motion ends.
    static constexpr float SALTO_DURATION = 2.01f;
    static constexpr float SALTO_START = 1.01f;
    // Game seconds from the jump to the landing.
    static constexpr float LANDING_DELAY = 2.21f;

    void StartBehaviour(float charaSpeed);

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

    static void Describe(eng::TypeBuilder<Character_RunToChairTransition>& t);

    float TransitionElapsedTime() const { return transitionElapsedTime; }
    float StartChairDistanceToPlayer() const { return startChairDistanceToPlayer; }

    Chair* chair = nullptr;
    eng::Object* vCamTapFast = nullptr;
    eng::Object* vCamChairRiding = nullptr;
    Character_ChairRiding* chairRiding = nullptr;
    ChairShootingAbility* chairShooting = nullptr;

private:
    void Landing();

    float currentSpeed = 0.0f;
    float transitionElapsedTime = 0.0f;
    float startChairDistanceToPlayer = 0.0f;
};

}  // namespace Tarvo
