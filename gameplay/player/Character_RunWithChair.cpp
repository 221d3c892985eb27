/*
 * Drives the run-up from the tap gauge and decides at the start line how it ends. The owner's
 * first-start event sets the RunWithChair action, which lets OnPhysicsStep work; each step then
 * turns the gauge into one shared speed for character and chair. Entering the start trigger
 * compares that speed with the minimum and either starts the jump or sets updateLose, after which
 * the two speeds decay separately.
 */
#include "gameplay/player/Character_RunWithChair.h"

#include <algorithm>

#include "gameplay/characters/CharacterAnimParams.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/EndLevelSequence.h"
#include "gameplay/combat/TapFastSequence.h"
#include "gameplay/combat/Trigger.h"
#include "gameplay/level/LevelLayout.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "gameplay/player/Chair.h"
#include "gameplay/player/Character_RunToChairTransition.h"
#include "platform/anim/Animator.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo {

// The jump is required because the start line calls it unchecked. The tap sequence may stay empty
// here, since it is looked up from its instance later.
void Character_RunWithChair::Describe(eng::TypeBuilder<Character_RunWithChair>& t) {
    t.Field("chair", &Character_RunWithChair::chair)
        .Field("tapFastSequence", &Character_RunWithChair::tapFastSequence)
        .Field("runToChairTransition", &Character_RunWithChair::runToChairTransition)
        .Required()
        .Field("endLevelSequence", &Character_RunWithChair::endLevelSequence)
        .Field("loseDecceleration", &Character_RunWithChair::loseDecceleration)
        .Field("runMaxSpeed", &Character_RunWithChair::runMaxSpeed)
        .Field("rotationSpeed", &Character_RunWithChair::rotationSpeed)
        .Field("minSpeedToContinue", &Character_RunWithChair::minSpeedToContinue);
}

void Character_RunWithChair::OnCreate() {
    CharacterComponent::OnCreate();
    // The game manager may start the level in its own first frame, before ours: listening from
    // creation on keeps that start from going unheard.
    _owner->OnFirstBehaviourStart.Add(this, &Character_RunWithChair::StartBehaviour);
}

void Character_RunWithChair::OnFirstFrame() {
    if (!tapFastSequence) tapFastSequence = TapFastSequence::Instance();
    LevelStart* start = LevelStart::Instance();
    // The trigger is kept in a member so that OnDestroy can unsubscribe from the same one.
    startLineTrigger = start ? start->StartTrigger() : nullptr;
    if (startLineTrigger)
        startLineTrigger->OnEnter.Add(this, &Character_RunWithChair::StartLineTrigger_OnEnter);
    else
        eng::Log::Warning("player", "no start line in the level: the run-up never ends");
}

// Both callbacks point at this component, so they are removed before it goes away.
void Character_RunWithChair::OnDestroy() {
    _owner->OnFirstBehaviourStart.Remove(this, &Character_RunWithChair::StartBehaviour);
    if (startLineTrigger)
        startLineTrigger->OnEnter.Remove(this, &Character_RunWithChair::StartLineTrigger_OnEnter);
    startLineTrigger = nullptr;
}

eng::Animator* Character_RunWithChair::Anim() const {
    // The level can start before the character has looked up its animator.
    if (eng::Animator* a = _owner->AnimController()) return a;
    return _owner->GetObject().GetComponentInChildren<eng::Animator>(true);
}

void Character_RunWithChair::StartBehaviour() {
    // The level may start before our first frame.
    if (!tapFastSequence) tapFastSequence = TapFastSequence::Instance();
    ENG_ASSERT(tapFastSequence, "the main scene's tap-fast sequence runs beside every level");
    // Opens the gate in OnPhysicsStep; before this, the component moves neither the character nor
    // the chair.
    _owner->CurrentAction = Character::CharacterAction::RunWithChair;
    if (eng::Animator* anim = Anim())
        anim->SetBool(CharacterAnimParams::Name(CharacterAnimParams::BoolParams::IdleStart), false);
}

void Character_RunWithChair::OnPhysicsStep() {
    if (_owner->CurrentAction != Character::CharacterAction::RunWithChair) return;
    float dt = eng::Time::DeltaTime();
    if (updateLose) {
        // Takes off a share of the remaining speed: at 5 per second and a step of 0.02 s that is a
        // tenth, so 6 becomes 5.4, then 4.86. The cap of 1 keeps a very long step from pushing the
        // speed below zero.
        currentSpeed += (0.0f - currentSpeed) * std::min(1.0f, loseDecceleration * dt);
        // The chair coasts three times longer than the character.
        chairCurrentSpeed += (0.0f - chairCurrentSpeed) * std::min(1.0f, loseDecceleration / 3.0f * dt);
    } else {
        // The clamp keeps the speed between zero and runMaxSpeed: a gauge of 0.6 gives 15 x 0.6 =
        // 9. The speed follows the gauge at once, without acceleration, and the chair gets the
        // same value, so the gap between them holds.
        float gauge = std::clamp(tapFastSequence->CurrentTapPercent(), 0.0f, 1.0f);
        currentSpeed = runMaxSpeed * gauge;
        chairCurrentSpeed = currentSpeed;
    }
    _owner->SetVelocity(eng::Vec3::Forward() * currentSpeed);
    if (chair) chair->SetVelocity(eng::Vec3::Forward() * chairCurrentSpeed);
    Character_Body* body = _owner->Body();
    body->SetRotation(eng::Slerp(body->Rotation(), eng::Quat::Identity(), rotationSpeed * dt));
    // The animator gets the speed as a share of the maximum, from 0 to 1; a maximum of zero gives
    // 0 instead of a division by zero.
    if (eng::Animator* anim = Anim())
        anim->SetFloat(CharacterAnimParams::Name(CharacterAnimParams::FloatParams::NormalizedSpeed),
                       runMaxSpeed > 0.0f ? currentSpeed / runMaxSpeed : 0.0f);
}

// Judges the speed set by the last physics step. With the defaults a gauge of 0.4 gives 6, below
// 7, and loses, while 0.5 gives 7.5 and jumps; exactly 7 still passes.
void Character_RunWithChair::StartLineTrigger_OnEnter(eng::Collider&) {
    // Handed over before the verdict, so the end sequence receives the line speed on a lost run
    // too.
    if (endLevelSequence) endLevelSequence->Init(currentSpeed);
    tapFastSequence->StopSequence();
    if (currentSpeed < minSpeedToContinue) {
        if (LevelManager_Tarvo* level = LevelManager_Tarvo::Instance())
            level->NotifyLevelFailed("TOO SLOW");
        else
            eng::Log::Warning("player", "the run was too slow and no level manager is loaded");
        // Switches OnPhysicsStep from the gauge to the decay, which starts from the speeds both
        // had at the line.
        updateLose = true;
        return;
    }
    runToChairTransition->StartBehaviour(currentSpeed);
}

}  // namespace Tarvo
