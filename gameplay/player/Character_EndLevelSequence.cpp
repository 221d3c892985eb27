/*
 * Runs the finish as a small state machine: DoAction holds the current mode's per-frame work, and
 * OnUpdate invokes it. StartBehaviour enters the drop, where a tween lowers currentCharaSpeed and
 * DoActionDropFromChair turns that number into velocity. The tween's completion counts as the
 * landing and schedules the pose and the walk on the real clock. Landing, pose and walk first ask
 * StillFinishing, so a shot or a death in between stops the chain at the next of them.
 */
#include "gameplay/player/Character_EndLevelSequence.h"

#include <algorithm>

#include "gameplay/characters/CharacterAnimParams.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "gameplay/player/Chair.h"
#include "gameplay/player/Character_ChairRiding.h"
#include "platform/anim/Animator.h"
#include "platform/core/Haptics.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/tween/Tweens.h"

namespace Tarvo {

eng::Action Character_EndLevelSequence::OnFinishStarted;

// The riding ability is required because the drop reads its speed without a null check; the chair,
// the shooting ability and the boss effects are tested before use and may stay empty.
void Character_EndLevelSequence::Describe(eng::TypeBuilder<Character_EndLevelSequence>& t) {
    t.Field("chair", &Character_EndLevelSequence::chair)
        .Field("chairRidingAbility", &Character_EndLevelSequence::chairRidingAbility)
        .Required()
        .Field("chairShootingAbility", &Character_EndLevelSequence::chairShootingAbility)
        .Field("resetRotationSpeed", &Character_EndLevelSequence::resetRotationSpeed)
        .Field("saltoAnimDuration", &Character_EndLevelSequence::saltoAnimDuration)
        .Field("delayToBeTheBoss", &Character_EndLevelSequence::delayToBeTheBoss)
        .Field("delayToTriggerLevelComplete", &Character_EndLevelSequence::delayToTriggerLevelComplete)
        .Field("mm_boss", &Character_EndLevelSequence::mm_boss)
        .Field("bossWalkSpeed", &Character_EndLevelSequence::bossWalkSpeed)
        .Field("bossWalkAccel", &Character_EndLevelSequence::bossWalkAccel)
        .Method("StartBehaviour", &Character_EndLevelSequence::StartBehaviour);
}

void Character_EndLevelSequence::OnCreate() {
    CharacterComponent::OnCreate();
    // An empty action stands in until the finish begins, so OnUpdate can invoke DoAction without
    // asking which mode is on.
    SetDoAction(&Character_EndLevelSequence::DoActionVoid);
}

// Clears before adding because DoAction is a callback list: without the clear, the drop would go
// on setting the velocity during the walk.
void Character_EndLevelSequence::SetDoAction(void (Character_EndLevelSequence::*action)()) {
    DoAction.Clear();
    DoAction.Add(this, action);
}

void Character_EndLevelSequence::OnUpdate() {
    DoAction.Invoke();
}

void Character_EndLevelSequence::StartBehaviour() {
    using A = Character::CharacterAction;
    // A second entry of the end line would complete the level twice; a shot or dead character
    // does not finish.
    if (_owner->CurrentAction == A::EndLevel || _owner->CurrentAction == A::GetShot ||
        _owner->CurrentAction == A::Dead)
        return;
    OnFinishStarted.Invoke();
    SetModeDropFromChair();
    // DoActionDropFromChair and StillFinishing both test for this value, so it has to be set
    // before the next update; it also makes a later call return at the check above.
    _owner->CurrentAction = A::EndLevel;
    if (eng::Animator* anim = _owner->AnimController())
        anim->SetBool(CharacterAnimParams::Name(CharacterAnimParams::BoolParams::FireIdle), false);
}

void Character_EndLevelSequence::SetModeDropFromChair() {
    if (chairShootingAbility) chairShootingAbility->StopBehaviour();
    // The ride's speed is the start value of the tween below. Fading linearly from 12 units per
    // second over the default 1.33 s carries the character about 12 x 1.33 / 2 = 8 units.
    currentCharaSpeed = chairRidingAbility->CurrentSpeed();
    SetDoAction(&Character_EndLevelSequence::DoActionDropFromChair);
    if (eng::Animator* anim = _owner->AnimController()) {
        // Only the sign of the body's sideways facing picks the animation side; facing exactly
        // straight ahead gives x = 0 and counts as not left.
        bool lookingLeft = _owner->Body()->GetObject().Forward().x > 0.0f;
        anim->SetBool(CharacterAnimParams::Name(CharacterAnimParams::BoolParams::LookingLeft), lookingLeft);
        anim->SetTrigger(CharacterAnimParams::Name(CharacterAnimParams::TriggerParams::DropFromChair));
    }
    if (chair) chair->SetVelocity({});
    eng::AudioService::Of(GetWorld()).PlayOneShot("salto", 0.8f, true);
    // The tween changes just the number; the velocity follows when DoActionDropFromChair reads it
    // in the next update. Its end, not an animation event, triggers the landing, so
    // saltoAnimDuration has to match the length of the salto clip.
    eng::tweens::Float(
        GetObject(), [this] { return currentCharaSpeed; }, [this](float s) { currentCharaSpeed = s; }, 0.0f,
        saltoAnimDuration)
        .SetEase(eng::EaseType::Linear)
        .SetLink(this)
        .OnComplete([this] { OnPlayerLanding(); });
}

void Character_EndLevelSequence::DoActionDropFromChair() {
    // A character shot during the drop leaves EndLevel, and from then on this mode no longer
    // writes its velocity, rotation or camera target.
    if (_owner->CurrentAction != Character::CharacterAction::EndLevel) return;
    _owner->SetVelocity(eng::Vec3::Forward() * currentCharaSpeed);
    Character_Body* body = _owner->Body();
    // Turns the body by a share of the angle still left: at speed 10 and a frame of 0.02 s that is
    // a fifth per frame, quick at first and slowing near straight ahead.
    body->SetRotation(
        eng::Slerp(body->Rotation(), eng::Quat::Identity(), resetRotationSpeed * eng::Time::DeltaTime()));
    if (chairShootingAbility && !chairShootingAbility->AbilityIsUpdating())
        chairShootingAbility->UpdateCamTargetInFront();
}

bool Character_EndLevelSequence::StillFinishing() const {
    return !_owner->IsDead && _owner->CurrentAction == Character::CharacterAction::EndLevel;
}

void Character_EndLevelSequence::OnPlayerLanding() {
    // Shot during the drop: the loss stands, and a dead character strikes no pose.
    if (!StillFinishing()) return;
    eng::Haptics::Play(eng::HapticKind::ImpactLight);
    // Both delays count from the landing, so with the defaults the pose comes at 0.2 s and the
    // walk at 0.2 + 3.39 = 3.59 s. The real clock keeps them independent of slowed game time.
    WaitToExecute([this] { StartBossAnim(); }, delayToBeTheBoss, eng::Clock::Real);
    WaitToExecute([this] { SetModeBossWalk(); }, delayToBeTheBoss + BOSS_WALK_DELAY, eng::Clock::Real);
}

void Character_EndLevelSequence::StartBossAnim() {
    if (!StillFinishing()) return;
    if (mm_boss) mm_boss->Play();
    // Scheduled from inside the pose, so a pose that was skipped declares no level complete. With
    // the defaults this fires 0.7 s after the landing, well before the walk starts.
    WaitToExecute(
        [] {
            // The level manager is looked up when the delay ends rather than captured when it is
            // set.
            if (LevelManager_Tarvo* level = LevelManager_Tarvo::Instance())
                level->NotifyLevelComplete();
            else
                eng::Log::Warning("player", "the finish landed with no level manager loaded");
        },
        delayToTriggerLevelComplete, eng::Clock::Real);
}

void Character_EndLevelSequence::SetModeBossWalk() {
    if (!StillFinishing()) return;
    SetDoAction(&Character_EndLevelSequence::DoActionBossWalk);
    if (eng::Animator* anim = _owner->AnimController())
        anim->SetTrigger(CharacterAnimParams::Name(CharacterAnimParams::TriggerParams::StartWalking));
}

// Moves the position directly while the speed ramps up and is clamped at bossWalkSpeed. With both
// defaults at 5, full speed is reached after one second and about 2.5 units.
void Character_EndLevelSequence::DoActionBossWalk() {
    float dt = eng::Time::DeltaTime();
    currentWalkSpeed = std::clamp(currentWalkSpeed + bossWalkAccel * dt, 0.0f, bossWalkSpeed);
    _owner->SetPosition(_owner->Position() + eng::Vec3::Right() * currentWalkSpeed * dt);
}

}  // namespace Tarvo
