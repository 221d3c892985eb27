/*
 * Turns an enemy's detection of the player into movement or a shot. The base class subscribes on
 * the first frame, and the detection callback lands in each subclass's StartBehaviour. From there
 * the dive, run and path behaviours hand the body to position tweens, the chair ride sets a flag
 * that the physics step reads, and the shooter starts a timer that ends in ShootPlayer. A subclass
 * that overrides OnCreate, OnFirstFrame or OnDestroy has to call the base version, or the owner
 * pointer or the subscription is lost.
 */
#include "gameplay/combat/EnemyBehaviours.h"

#include <algorithm>

#include "gameplay/characters/CharacterAnimParams.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyShootSequence.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/player/Chair.h"
#include "gameplay/player/Followers.h"
#include "kit/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioService.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"

namespace Tarvo {

namespace {
// Drops the height so that facing and travel stay in the ground plane, and nobody tilts toward a
// higher or lower target.
eng::Vec3 Horizontal(eng::Vec3 v) {
    return {v.x, 0.0f, v.z};
}
}  // namespace

// ---------------------------------------------------------------- base

void EnemyBehaviour::OnCreate() {
    CharacterComponent::OnCreate();
    ENG_ASSERT(_owner->IsEnemy(), "an enemy's behaviour sits on its enemy or below it");
    // The cast is unchecked at run time, so it relies on the IsEnemy assertion just above.
    enemyOwner = static_cast<Enemy*>(_owner);
}

void EnemyBehaviour::OnFirstFrame() {
    enemyOwner->OnPlayerDetected.Add(this, &EnemyBehaviour::Enemy_OnPlayerDetected);
}

void EnemyBehaviour::OnDestroy() {
    enemyOwner->OnPlayerDetected.Remove(this, &EnemyBehaviour::Enemy_OnPlayerDetected);
}

// The start point comes from the getter rather than an argument, and the target is a fixed copy,
// so an end point that moves later does not bend the path.
void MoveBodyTo(Character& character, eng::Vec3 to, float duration, float delay, bool realTime) {
    Character_Body* body = character.Body();
    Character* c = &character;
    eng::tweens::Vector(
        body->GetObject(), [c] { return c->Position(); },
        [c](eng::Vec3 p) {
            c->SetPosition(p);
            c->SetVelocity({});
        },
        to, duration)
        .SetEase(eng::EaseType::Linear)
        .SetDelay(delay)
        .SetUpdate(realTime);
}

// ---------------------------------------------------------------- Enemy_ChairMove

void Enemy_ChairMove::Describe(eng::TypeBuilder<Enemy_ChairMove>& t) {
    t.Field("chair", &Enemy_ChairMove::chair)
        .Required()
        .Field("endPoint", &Enemy_ChairMove::endPoint)
        .Field("speed", &Enemy_ChairMove::speed)
        .Field("startOffsetToChair", &Enemy_ChairMove::startOffsetToChair)
        .Method("StartMoving", &Enemy_ChairMove::StartMoving);
}

void Enemy_ChairMove::OnCreate() {
    EnemyBehaviour::OnCreate();
    // The direction is fixed at creation and keeps its full length until the physics step
    // normalizes it. Without an end point it stays zero.
    if (endPoint) forward = Horizontal(endPoint->Position() - GetObject().Position());
}

void Enemy_ChairMove::OnPhysicsStep() {
    if (!isMoving) return;
    // With an offset of (3, 0, 4) and speed 10, the unit vector (0.6, 0, 0.8) gives a velocity of
    // (6, 0, 8). The end point sets only the direction, and nothing here stops the ride on
    // reaching it.
    eng::Vec3 v = forward.Normalized() * speed;
    _owner->SetVelocity(v);
    chair->SetVelocity(v);
    eng::Object* seat = chair->Sit();
    if (MainCharacter* mc = MainCharacter::Instance()) {
        eng::Vec3 d = Horizontal(mc->Position() - _owner->Position());
        // Turning comes before the rider is placed, because the seat's transform below must
        // already include this step's rotation. The threshold skips a player less than 0.0001
        // units away horizontally, where there is no direction to look in.
        if (d.SqrLength() > 1e-8f) chair->SetRotation(eng::Quat::LookRotation(d));
    }
    // The offset is authored against a seat scaled by 3.5.
    _owner->SetPosition(seat->TransformPoint(startOffsetToChair / 3.5f));
}

// ---------------------------------------------------------------- Enemy_Dive

void Enemy_Dive::Describe(eng::TypeBuilder<Enemy_Dive>& t) {
    t.Field("endPoint", &Enemy_Dive::endPoint)
        .Field("direction", &Enemy_Dive::direction)
        .Field("moveDuration", &Enemy_Dive::moveDuration)
        .Field("moveDelay", &Enemy_Dive::moveDelay);
}

void Enemy_Dive::StartBehaviour() {
    // The default direction "Right" yields the trigger "DiveRight", so the field's text must match
    // a trigger name in the animator.
    if (eng::Animator* a = _owner->AnimController()) a->SetTrigger("Dive" + direction);
    // No death check: a corpse detected late still flies, as authored.
    if (endPoint) MoveBodyTo(*_owner, endPoint->Position(), moveDuration, moveDelay, true);
}

// ---------------------------------------------------------------- Enemy_MoveToPoint

void Enemy_MoveToPoint::Describe(eng::TypeBuilder<Enemy_MoveToPoint>& t) {
    t.Field("endPoint", &Enemy_MoveToPoint::endPoint).Field("moveDuration", &Enemy_MoveToPoint::moveDuration);
}

void Enemy_MoveToPoint::StartBehaviour() {
    if (eng::Animator* a = _owner->AnimController()) a->SetTrigger("Run");
    if (endPoint) MoveBodyTo(*_owner, endPoint->Position(), moveDuration, 0.0f, false);
}

// ---------------------------------------------------------------- Enemy_ShootPlayer

void Enemy_ShootPlayer::Describe(eng::TypeBuilder<Enemy_ShootPlayer>& t) {
    t.Field("img_alerted", &Enemy_ShootPlayer::img_alerted)
        .Field("delayToShootPlayerOnceDetected", &Enemy_ShootPlayer::delayToShootPlayerOnceDetected)
        .Field("showImgAlerted", &Enemy_ShootPlayer::showImgAlerted)
        .Method("ShootPlayer", &Enemy_ShootPlayer::ShootPlayer);
}

void Enemy_ShootPlayer::OnFirstFrame() {
    // Without this base call the detection event would never reach StartBehaviour.
    EnemyBehaviour::OnFirstFrame();
    _owner->OnDeathInstance.Add(this, &Enemy_ShootPlayer::Owner_OnDeath);
    currentWeapon = _owner->CurrentWeapon;
}

void Enemy_ShootPlayer::OnDestroy() {
    EnemyBehaviour::OnDestroy();
    _owner->OnDeathInstance.Remove(this, &Enemy_ShootPlayer::Owner_OnDeath);
}

void Enemy_ShootPlayer::StartBehaviour() {
    enemyOwner->CurrentEnemyAction = EnemyAction::Shooting;
    if (showImgAlerted && img_alerted) PopInImage(*img_alerted, 2.0f);
    enemyOwner->SetRandomFightingFace();
    if (eng::Animator* a = enemyOwner->AnimController()) {
        // The two idle flags are swapped together so the animator is not left with both set.
        a->SetBool(CharacterAnimParams::Name(CharacterAnimParams::BoolParams::FireIdle), false);
        a->SetBool(CharacterAnimParams::Name(CharacterAnimParams::BoolParams::FireAimIdle), true);
    }
    // The timer is not cancelled by death; ShootPlayer checks for that when it fires. Real time
    // keeps slow motion from stretching the delay.
    WaitToExecute([this] { ShootPlayer(); }, delayToShootPlayerOnceDetected, eng::Clock::Real);
}

void Enemy_ShootPlayer::OnUpdate() {
    // Dead shooters keep facing the player too: nothing sets the action back.
    if (enemyOwner->CurrentEnemyAction != EnemyAction::Shooting) return;
    MainCharacter* mc = MainCharacter::Instance();
    if (!mc) return;
    Character_Body* body = enemyOwner->Body();
    eng::Vec3 d = Horizontal(mc->Position() - enemyOwner->Position());
    if (d.SqrLength() > 1e-8f) body->SetRotation(eng::Quat::LookRotation(d));
}

void Enemy_ShootPlayer::ShootPlayer() {
    if (_owner->IsDead) return;
    // Triggered before the weapon and player checks, so the firing animation plays even when no
    // bullet can leave.
    if (eng::Animator* a = _owner->AnimController())
        a->SetTrigger(CharacterAnimParams::Name(CharacterAnimParams::TriggerParams::Fire));
    if (!currentWeapon) currentWeapon = _owner->CurrentWeapon;  // the hand may fill after our first frame
    MainCharacter* mc = MainCharacter::Instance();
    if (!currentWeapon || !mc) return;
    eng::Vec3 target = mc->Body()->Center()->Position();
    eng::Object& muzzle = *currentWeapon->MuzzleTransform();
    // The vector runs from the muzzle to the body's centre and is not normalized: a target at (0,
    // 1, 0) and a muzzle at (0, 1.5, 8) give (0, -0.5, -8).
    currentWeapon->Shoot(target - muzzle.Position(), false);
    eng::AudioService::Of(GetWorld()).PlayOneShot("enemy_shot", 0.9f, true);
    WaitToExecute(
        [this] {
            EnemyShootSequence* sequence = EnemyShootSequence::Instance();
            // Once the level is decided a shot takes the camera from nobody.
            Brantik::GameManager* gm = Brantik::GameManager::Current();
            if (gm && gm->LevelHasEnded()) return;
            // A bullet already taken back by the pool still stages the shot, as one that hit.
            if (sequence && !sequence->IsSequenceStarted() && !LastBulletShot.IsNull())
                sequence->StartSequence(LastBulletShot);
        },
        1.0f, eng::Clock::Frames);
}

// The mark fades whether or not it was ever popped in.
void Enemy_ShootPlayer::Owner_OnDeath() {
    if (img_alerted) FadeImage(*img_alerted, 0.0f, 0.1f);
}

// ---------------------------------------------------------------- Enemy_FollowPath

void Enemy_FollowPath::Describe(eng::TypeBuilder<Enemy_FollowPath>& t) {
    t.Field("path", &Enemy_FollowPath::path).Field("speed", &Enemy_FollowPath::speed);
}

void Enemy_FollowPath::StartBehaviour() {
    if (!path || path->Nodes().empty()) return;
    if (eng::Animator* a = _owner->AnimController()) a->SetTrigger("Run");
    // From where it stands: the nearest node first, then on along the path.
    Brantik::PathNode* nearest = path->GetFirstPathNode();
    // Larger than any real distance, so the first valid node wins at once. The strict comparison
    // keeps the earlier node on a tie: distances 5, 2, 2 pick the second.
    float best = 1e30f;
    for (Brantik::PathNode* node : path->Nodes()) {
        if (!node) continue;
        float d = eng::Distance(node->GetObject().Position(), _owner->Position());
        if (d < best) best = d, nearest = node;
    }
    RunTo(nearest, 0.0f);
}

// Runs one leg and chains the next from its completion callback. The chain ends when there is no
// next node or the enemy is dead.
void Enemy_FollowPath::RunTo(Brantik::PathNode* node, float delay) {
    if (!node || _owner->IsDead) return;
    Character* c = _owner;
    Character_Body* body = c->Body();
    eng::Vec3 to = node->GetObject().Position();
    // At speed 3 a leg of 6 units takes 2 seconds. The speed floor of 0.1 prevents division by
    // zero, and the 0.05 floor gives coinciding nodes a leg of some length.
    float duration = std::max(0.05f, eng::Distance(to, c->Position()) / std::max(0.1f, speed));
    eng::tweens::Vector(
        body->GetObject(), [c] { return c->Position(); },
        [c](eng::Vec3 p) {
            // A death in mid-leg leaves the tween running but stops it writing, so the falling
            // body is no longer dragged along.
            if (c->IsDead) return;
            c->SetPosition(p);
            c->SetVelocity({});
        },
        to, duration)
        .SetEase(eng::EaseType::Linear)
        .SetDelay(delay)
        .OnComplete([this, node] {
            // The reached node's waiting time becomes the delay of the next leg, which is how the
            // enemy pauses there. The tween belongs to the body's object, not to this component,
            // hence the check that the component still exists.
            if (!IsDestroyed()) RunTo(path->NextPathNode(node), node->waitingTime);
        });
}

}  // namespace Tarvo
