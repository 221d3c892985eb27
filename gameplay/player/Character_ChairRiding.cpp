/*
 * Rolls the chair and the main character along world forward at one constant speed and turns the
 * seat. StartBehaviour takes the speed and picks the first spin direction; OnPhysicsStep then does
 * the moving for as long as the owner's CurrentAction stays ChairRiding. Shots and hits reach it
 * through shared state: a shot resets the target rotation and spin direction, a hit zeroes the
 * rolling and spinning speeds.
 */
#include "gameplay/player/Character_ChairRiding.h"

#include "gameplay/characters/CharacterAnimParams.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "gameplay/player/Chair.h"
#include "platform/anim/Animator.h"
#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo {

void Character_ChairRiding::Describe(eng::TypeBuilder<Character_ChairRiding>& t) {
    t.Field("chair", &Character_ChairRiding::chair)
        .Field("chairShootingAbility", &Character_ChairRiding::chairShootingAbility)
        .Field("_sittingPosOffset", &Character_ChairRiding::_sittingPosOffset)
        .Field("chairBasicRotationSpeed", &Character_ChairRiding::chairBasicRotationSpeed)
        .Field("chairRotationSmoothing", &Character_ChairRiding::chairRotationSmoothing);
}

eng::Vec3 Character_ChairRiding::SeatPoint() const {
    if (chair) return chair->Sit()->TransformPoint(_sittingPosOffset);
    return _owner->Position();
}

void Character_ChairRiding::OnFirstFrame() {
    currentRotationSpeed = chairBasicRotationSpeed;
    mainCharaOwner = _owner->GetObject().GetComponent<MainCharacter>();
    ENG_ASSERT(mainCharaOwner, "the ride is the main character's");
    mainCharaOwner->OnGetShot.Add(this, &Character_ChairRiding::Owner_OnGetShot);
}

void Character_ChairRiding::OnDestroy() {
    // Destroyed before its first frame, it never subscribed.
    if (mainCharaOwner) mainCharaOwner->OnGetShot.Remove(this, &Character_ChairRiding::Owner_OnGetShot);
    mainCharaOwner = nullptr;
}

void Character_ChairRiding::StartBehaviour(float speed) {
    _owner->CurrentAction = Character::CharacterAction::ChairRiding;
    currentSpeed = speed;
    if (eng::Animator* anim = _owner->AnimController())
        anim->SetBool(CharacterAnimParams::Name(CharacterAnimParams::BoolParams::FireIdle), true);
    LevelManager_Tarvo* level = LevelManager_Tarvo::Instance();
    ENG_ASSERT(level, "the floor that holds the player holds its level manager");
    // Side -1 gives direction 1 and side 1 gives -1. Side 0 gives no spin until a shot picks a
    // direction.
    currentChairRotationDirection = -static_cast<float>(level->FirstEnemySide());
    targChairRotation = eng::Quat::Identity();
}

void Character_ChairRiding::OnPhysicsStep() {
    if (_owner->CurrentAction != Character::CharacterAction::ChairRiding) return;
    float dt = eng::Time::DeltaTime();
    eng::Vec3 v = eng::Vec3::Forward() * currentSpeed;
    _owner->SetVelocity(v);
    if (chair) chair->SetVelocity(v);
    // Equal velocities are not enough: the seat point is offset from the seat's origin and moves
    // as the seat turns, so the character is pinned again each step.
    _owner->SetPosition(SeatPoint());
    if (!chair) return;
    _owner->Body()->SetRotation(chair->Rotation());

    // In slow motion the shooting behaviour turns the seat.
    if (chairShootingAbility && chairShootingAbility->IsSlowMoMode()) return;
    // At 5 degrees per second and a 0.02 s step the target turns 0.1 degrees, and with smoothing 5
    // the seat closes a tenth of its gap to it. Slow motion returns before this, so afterwards the
    // seat eases back toward the target it had left.
    float degrees = currentRotationSpeed * currentChairRotationDirection * dt;
    targChairRotation = (eng::Quat::AngleAxis(degrees, eng::Vec3::Up()) * targChairRotation).Normalized();
    chair->SetRotation(eng::Slerp(chair->Rotation(), targChairRotation, chairRotationSmoothing * dt));
}

void Character_ChairRiding::NotifyShootingDirection(eng::Vec3 shootDirection) {
    eng::Vec3 seatForward = chair ? chair->Rotation().Forward() : eng::Vec3::Forward();
    // Measured about Down from shot to seat, which equals the turn about Up from seat to shot. A
    // seat facing +z and a shot toward +x give 90, so direction 1, and the later spin carries on
    // the way the swing went.
    float angle = eng::SignedAngle(shootDirection, seatForward, eng::Vec3::Down());
    currentChairRotationDirection = angle < 0.0f ? -1.0f : 1.0f;
    // Height is dropped so that a shot up or down turns the seat without tilting it.
    targChairRotation = eng::Quat::LookRotation({shootDirection.x, 0.0f, shootDirection.z}, eng::Vec3::Up());
}

void Character_ChairRiding::Owner_OnGetShot() {
    // CurrentAction is left alone, so physics steps may go on; with both speeds at zero they hold
    // the character on a chair that no longer rolls.
    currentSpeed = 0.0f;
    currentRotationSpeed = 0.0f;
    _owner->SetVelocity({});
    if (chair) chair->SetVelocity({});
    _owner->SetPosition(SeatPoint());
    if (chair) _owner->Body()->SetRotation(chair->Rotation());
}

}  // namespace Tarvo
