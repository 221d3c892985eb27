/*
 * Runs the player's shooting from the chair in two modes, normal and slow motion, with DoAction
 * holding the per-frame step of the current one. An entering enemy group switches to slow motion,
 * and the end of its fight switches back. OnUpdate handles taps and the mode change; OnAfterUpdate
 * then turns the seat and moves the camera's aim target, in slow motion only. In normal mode the
 * riding behaviour turns the seat instead, and Shoot tells it the direction of each shot.
 * currentEnemyGroup steers the camera and the choice of shot target, and lastShootTime decides
 * when the arms return to the front.
 */
#include "gameplay/player/Character_ChairShooting.h"

#include <cmath>

#include "gameplay/characters/CharacterAnimParams.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyGroup.h"
#include "gameplay/combat/Trigger.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/player/Chair.h"
#include "kit/GameManager.h"
#include "kit/SaveManager.h"
#include "kit/Sounds.h"
#include "platform/anim/AimControllerComponent.h"
#include "platform/anim/AimIK.h"
#include "platform/anim/Animator.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/canvas/EventSystem.h"
#include "platform/core/Assert.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/physics/Physics.h"

namespace Tarvo {

eng::CallbackList<eng::Vec3> Character_ChairShooting::OnTutorialWanted;

using eng::Vec3;

void Character_ChairShooting::Describe(eng::TypeBuilder<Character_ChairShooting>& t) {
    t.Field("chairRidingAbility", &Character_ChairShooting::chairRidingAbility)
        .Required()
        .Field("camAimTarget", &Character_ChairShooting::camAimTarget)
        .Field("vCamChairStart", &Character_ChairShooting::vCamChairStart)
        .Field("vCamChairShooting", &Character_ChairShooting::vCamChairShooting)
        .Field("mmSlowmo", &Character_ChairShooting::mmSlowmo)
        .Field("mmSlowmoReset", &Character_ChairShooting::mmSlowmoReset)
        .Field("shootingMask", &Character_ChairShooting::shootingMask)
        .Field("aimIKTarget", &Character_ChairShooting::aimIKTarget)
        .Field("aimController", &Character_ChairShooting::aimController)
        .Required()
        .Field("aimIK", &Character_ChairShooting::aimIK)
        .Required()
        .Field("camTargetDistance", &Character_ChairShooting::camTargetDistance)
        .Field("chairRotationSpeed", &Character_ChairShooting::chairRotationSpeed)
        .Field("orbitalRotationSpeed", &Character_ChairShooting::orbitalRotationSpeed)
        .Field("shootRayOriginMargin", &Character_ChairShooting::shootRayOriginMargin)
        .Field("deltaTimeToSnapAimIKTarget", &Character_ChairShooting::deltaTimeToSnapAimIKTarget)
        .Field("shootSound", &Character_ChairShooting::shootSound);
}

void Character_ChairShooting::OnFirstFrame() {
    mainCharaOwner = _owner->GetObject().GetComponent<MainCharacter>();
    ENG_ASSERT(mainCharaOwner, "the shooting from the chair is the main character's");
    EnemyGroup::OnEnter().Add(this, &Character_ChairShooting::EnemyGroup_OnEnter);
    mainCharaOwner->OnGetShot.Add(this, &Character_ChairShooting::Owner_OnGetShot);
    // Aiming stays off until StartBehaviour turns it on for the ride.
    SetAiming(false);
}

void Character_ChairShooting::OnDestroy() {
    EnemyGroup::OnEnter().Remove(this, &Character_ChairShooting::EnemyGroup_OnEnter);
    // The pointer is compared with the live instance before it is used, so a character that is no
    // longer the current one is not touched.
    if (mainCharaOwner && mainCharaOwner == MainCharacter::Instance())
        mainCharaOwner->OnGetShot.Remove(this, &Character_ChairShooting::Owner_OnGetShot);
}

Vec3 Character_ChairShooting::BodyCenter() const {
    return _owner->Body()->Center()->Position();
}

Vec3 Character_ChairShooting::FrontAimPoint() const {
    // No chair before the ride begins.
    Vec3 forward = currentChair ? currentChair->Sit()->Forward() : Vec3::Forward();
    // Follows the seat, not the direction of travel, so the arms stay in front of a body that
    // turns with the chair.
    return BodyCenter() + forward * 10.0f;
}

void Character_ChairShooting::SetAiming(bool on) {
    aimIK->SetEnabled(on);
    aimController->SetEnabled(on);
}

void Character_ChairShooting::StartBehaviour() {
    SetModeShootNormal();
    abilityIsUpdating = true;
    currentWeapon = _owner->CurrentWeapon;
    // Must be set before FrontAimPoint is asked below, which would otherwise use world forward
    // instead of the seat's.
    currentChair = chairRidingAbility->CurrentChair();
    if (_owner->AnimController()) _owner->AnimController()->SetBool("FireAimIdle", true);
    SetAiming(true);
    Vec3 front = FrontAimPoint();
    if (aimIKTarget) aimIKTarget->SetPosition(front);
    // Set directly as well, so the IK starts from the front point even when no aimIKTarget is
    // authored.
    aimIK->targetPosition = front;
}

void Character_ChairShooting::StopBehaviour() {
    abilityIsUpdating = false;
    if (_owner->AnimController()) _owner->AnimController()->SetBool("FireAimIdle", false);
    SetAiming(false);
}

// Stops taps and aiming but leaves the shooting mode as it is. OnAfterUpdate looks only at the
// mode, so after a hit in slow motion the camera and seat keep following the group.
void Character_ChairShooting::Owner_OnGetShot() {
    StopBehaviour();
}

void Character_ChairShooting::SetModeShootNormal() {
    isSlowMoMode = false;
    DoAction = [this] { DoActionShootNormal(); };
    if (vCamChairStart) vCamChairStart->SetActive(true);
    if (vCamChairShooting) vCamChairShooting->GetObject().SetActive(false);
    if (mmSlowmo) mmSlowmo->Stop();
    // StartBehaviour comes through here too, so the reset feedback also plays when the ride
    // begins.
    if (mmSlowmoReset) mmSlowmoReset->Play();
}

void Character_ChairShooting::SetModeShootSlowmo() {
    isSlowMoMode = true;
    DoAction = [this] { DoActionShootSlowmo(); };
    if (vCamChairStart) vCamChairStart->SetActive(false);
    if (vCamChairShooting) vCamChairShooting->GetObject().SetActive(true);
    if (mmSlowmo) mmSlowmo->Play();
    // Only the first slow motion jumps the aim target to the group; later ones turn it there
    // gradually from where it is.
    if (firstPattern) {
        SnapCamAimTarget();
        firstPattern = false;
    }
}

EnemyGroup* Character_ChairShooting::CurrentEnemyGroup() const {
    return currentEnemyGroup.Get();
}

void Character_ChairShooting::EnemyGroup_OnEnter(EnemyGroup* enemyGroup) {
    if (!enemyGroup->HasAliveEnemies()) return;
    // After the level is decided the ride slows for nothing.
    if (Brantik::GameManager* gm = Brantik::GameManager::Current(); gm && gm->LevelHasEnded()) return;
    // Groups that returned above are not counted, so the tutorial waits for the first group with a
    // living enemy. That check is also why first is used without a null test.
    if (Brantik::SaveManager::currentSave().level == 1 && groupEnterCount == 0) {
        Enemy* first = enemyGroup->FirstAliveEnemy();
        OnTutorialWanted.Invoke(first->Body()->Center()->Position());
    }
    // Set before the mode change, because SetModeShootSlowmo may call SnapCamAimTarget, which
    // reads the current group.
    currentEnemyGroup = enemyGroup;
    ++groupEnterCount;
    SetModeShootSlowmo();
}

void Character_ChairShooting::UpdateAbility() {
    if (DoAction) DoAction();
}

void Character_ChairShooting::OnUpdate() {
    if (abilityIsUpdating) UpdateAbility();
}

void Character_ChairShooting::DoActionShootNormal() {
    // A shot stamps lastShootTime before the check below, so the arms hold the shot's target for
    // deltaTimeToSnapAimIKTarget before they return to the front.
    if (eng::EventSystem::Of(GetWorld()).PointerDownOutsideUi()) Shoot();
    UpdateCamTargetInFront();
    if (eng::Time::GameTime() > lastShootTime + deltaTimeToSnapAimIKTarget && aimIKTarget)
        aimIKTarget->SetPosition(FrontAimPoint());
}

void Character_ChairShooting::DoActionShootSlowmo() {
    if (currentEnemyGroup.IsNull()) return;
    EnemyGroup* group = currentEnemyGroup.Get();
    // A reference that is not null but yields no group counts as a finished fight; otherwise the
    // ride would stay in slow motion.
    if (!group || group->FightIsOver()) {
        SetModeShootNormal();
        return;
    }
    if (eng::EventSystem::Of(GetWorld()).PointerDownOutsideUi()) Shoot();
}

void Character_ChairShooting::OnAfterUpdate() {
    if (!isSlowMoMode) return;
    // Runs before the aim target moves, so the seat follows the target's place from the frame
    // before. The heading bias comes after the move and matches the new place.
    UpdateChairRotation();
    UpdateCamAimTarget();
    UpdateCamBias();
    if (eng::Time::GameTime() > lastShootTime + deltaTimeToSnapAimIKTarget && aimIKTarget)
        aimIKTarget->SetPosition(FrontAimPoint());
}

void Character_ChairShooting::Shoot() {
    eng::Haptics::Play(eng::HapticKind::ImpactLight);
    _owner->SetRandomVictoryFace();
    if (_owner->AnimController())
        _owner->AnimController()->SetTrigger(
            CharacterAnimParams::Name(CharacterAnimParams::TriggerParams::Fire));
    eng::Ray ray = eng::CameraBrain::Of(GetWorld()).ScreenPointToRay(eng::Input::PointerPosition());
    // Starts the ray further along its own line, so colliders within the margin of its start
    // cannot catch the shot.
    ray.origin = ray.origin + ray.direction * shootRayOriginMargin;
    Vec3 target = GetShootTargPoint(ray);
    // Picks up a weapon the owner received after StartBehaviour. With none, no bullet leaves, yet
    // the sound, the notice to enemies and the arm movement still happen.
    if (!currentWeapon) currentWeapon = _owner->CurrentWeapon;
    if (currentWeapon) {
        eng::Object& muzzle = *currentWeapon->MuzzleTransform();
        // Taken from the muzzle and not the camera, so the bullet heads for the point under the
        // finger. It is not normalized: its length is the distance to the target.
        Vec3 direction = target - muzzle.Position();
        currentWeapon->Shoot(direction, isSlowMoMode);
        // In slow motion UpdateChairRotation owns the seat, so the ride is not told.
        if (!isSlowMoMode) chairRidingAbility->NotifyShootingDirection(direction);
    }
    if (shootSound) shootSound->PlayRandom();
    Enemy::NotifyPlayerShot();
    if (aimIKTarget) aimIKTarget->SetPosition(target);
    lastShootTime = eng::Time::GameTime();
}

Vec3 Character_ChairShooting::GetShootTargPoint(const eng::Ray& ray) const {
    EnemyGroup* group = currentEnemyGroup.Get();
    // With a group that snaps the camera, the shot skips the raycast and takes its depth from the
    // first living enemy's distance to the camera. Once none is alive, the raycast below decides
    // again.
    Enemy* first = group && group->SnapCamOnEnemies() ? group->FirstAliveEnemy() : nullptr;
    if (first) {
        auto& brain = eng::CameraBrain::Of(GetWorld());
        float d = eng::Distance(first->Position(), brain.Position());
        return ray.origin + ray.direction * d;
    }
    eng::RaycastHit hit;
    if (eng::Physics::Raycast(ray.origin, ray.direction, 200.0f, shootingMask, hit)) return hit.point;
    eng::Log::Debug("shooting", "a shot into the void: nothing under the finger within 200 m");
    return ray.origin + ray.direction * 10.0f;
}

Vec3 Character_ChairShooting::TurnToward(Vec3 from, Vec3 goal) const {
    Vec3 axis = eng::Cross(from, goal);
    float angle = eng::Angle(from, goal);
    // Parallel directions give no axis to turn about, so the direction is kept. This also holds
    // for a goal exactly opposite.
    if (axis.SqrLength() < 1e-12f) return from.Normalized();
    // Not clamped: a share above 1 overshoots, as the camera was tuned with.
    float step = angle * orbitalRotationSpeed * eng::Time::UnscaledDeltaTime();
    return (eng::Quat::AngleAxis(step, axis) * from.Normalized()).Normalized();
}

void Character_ChairShooting::UpdateCamTargetInFront() {
    if (!camAimTarget) return;
    Vec3 center = BodyCenter();
    // World forward is the direction of the ride, so the camera looks ahead while the seat spins
    // below it.
    Vec3 v = TurnToward(camAimTarget->Position() - center, Vec3::Forward());
    camAimTarget->SetPosition(center + v * camTargetDistance);
    // Needed here because OnAfterUpdate does nothing in normal mode.
    UpdateCamBias();
}

Vec3 Character_ChairShooting::GetCamTargPointSlowmo() const {
    EnemyGroup* g = currentEnemyGroup.Get();
    if (!g) return FrontAimPoint();
    if (Enemy* first = g->SnapCamOnEnemies() ? g->FirstAliveEnemy() : nullptr)
        return first->Body()->Center()->Position();
    Vec3 owner = _owner->Position();
    Vec3 p{owner.x, g->StartCamTargPoint()->Position().y, owner.z};
    Vec3 a = g->EnterTriggger()->GetObject().Position();
    Vec3 b = g->Endpoint()->Position();
    Vec3 ab = b - a;
    float len = eng::Dot(ab, ab);
    // The owner's progress along the line from trigger to endpoint: with the trigger at z 0, the
    // endpoint at z 20 and the owner at z 5, t is 100 / 400 = 0.25, a quarter of the way between
    // the two camera points. It is not clamped here, so it is negative before the trigger and
    // above 1 past the end. A line of no length gives 0, the start point.
    float t = len > 0.0f ? eng::Dot(p - a, ab) / len : 0.0f;
    return eng::Lerp(g->StartCamTargPoint()->Position(), g->EndCamTargPoint()->Position(), t);
}

void Character_ChairShooting::UpdateCamAimTarget() {
    EnemyGroup* group = currentEnemyGroup.Get();
    if (!camAimTarget || !group) return;
    Vec3 center = BodyCenter();
    Vec3 goal = (GetCamTargPointSlowmo() - center).Normalized();
    Vec3 v = TurnToward(camAimTarget->Position() - center, goal);
    // The target orbits the body at a fixed radius, 2 units wider for groups that snap the camera
    // to enemies.
    float r = group->SnapCamOnEnemies() ? camTargetDistance + 2.0f : camTargetDistance;
    camAimTarget->SetPosition(center + v * r);
}

void Character_ChairShooting::SnapCamAimTarget() {
    EnemyGroup* group = currentEnemyGroup.Get();
    if (!camAimTarget || !group) return;
    Vec3 center = BodyCenter();
    Vec3 toward = (group->StartCamTargPoint()->Position() - center).Normalized();
    // Jumps straight to the direction of the group's start point, with no turn; the following
    // OnAfterUpdate calls steer on from there.
    camAimTarget->SetPosition(center + toward * camTargetDistance);
}

void Character_ChairShooting::UpdateCamBias() {
    if (!camAimTarget || !vCamChairShooting) return;
    Vec3 d = camAimTarget->Position() - _owner->Position();
    // Only the horizontal part counts: an offset of (3, 5, 3) gives a heading of 45 degrees.
    vCamChairShooting->SetHeadingBias(eng::SignedAngle(Vec3::Forward(), {d.x, 0, d.z}, Vec3::Up()));
}

void Character_ChairShooting::UpdateChairRotation() {
    if (!camAimTarget || !currentChair) return;
    Vec3 d = camAimTarget->Position() - currentChair->Rb()->Position();
    eng::Quat goal = eng::Quat::LookRotation({d.x, 0, d.z}, Vec3::Up());
    // Capped at 1 so a long frame lands on the goal and does not pass it: speed 5 with 0.3 s would
    // give 1.5. Unlike the camera's turn, this uses the scaled frame time.
    float t = std::min(1.0f, chairRotationSpeed * eng::Time::DeltaTime());
    currentChair->SetRotation(eng::Slerp(currentChair->Rotation(), goal, t));
}

}  // namespace Tarvo
