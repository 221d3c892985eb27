#include "gameplay/combat/EnemyShootSequence.h"

#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Weapon.h"
#include "kit/GameManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/EventStream.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/FeedbackPlayer.h"

namespace Tarvo {

namespace {
void SetCameraActive(eng::VirtualCamera* cam, bool on) {
    cam->GetObject().SetActive(on);
}
eng::Object* CenterOf(Character* c) {
    return c ? c->Body()->Center() : nullptr;
}
}  // namespace

void EnemyShootSequence::Describe(eng::TypeBuilder<EnemyShootSequence>& t) {
    t.Base<Brantik::Sequence>()
        .Field("vCamEnemyShoot", &EnemyShootSequence::vCamEnemyShoot)
        .Required()
        .Field("vCamChairRiding", &EnemyShootSequence::vCamChairRiding)
        .Required()
        .Field("vCamChairShooting", &EnemyShootSequence::vCamChairShooting)
        .Required()
        .Field("vCamEndGetShot", &EnemyShootSequence::vCamEndGetShot)
        .Required()
        .Field("camAimTarget", &EnemyShootSequence::camAimTarget)
        .Required()
        .Field("mmEnemyShootSlowmo", &EnemyShootSequence::mmEnemyShootSlowmo)
        .Field("mmSlowmo", &EnemyShootSequence::mmSlowmo);
}

void EnemyShootSequence::OnCreate() {
    eng::WorldInstance<EnemyShootSequence>::Claim(GetWorld(), this);
    Bullet::OnFlightEnded().Add(this, &EnemyShootSequence::Bullet_OnFlightEnded);
}

void EnemyShootSequence::OnDestroy() {
    Bullet::OnFlightEnded().Remove(this, &EnemyShootSequence::Bullet_OnFlightEnded);
    watchedBullet.Reset();
    eng::WorldInstance<EnemyShootSequence>::Release(GetWorld(), this);
}

Bullet* EnemyShootSequence::FollowedBullet() const {
    return bullet.Get();
}

void EnemyShootSequence::Bullet_OnFlightEnded(Bullet* ended) {
    // By handle, not by pointer: the bullet may be going (its handle then stale), yet it is still
    // the followed flight that ends.
    if (watchedBullet.IsNull() || eng::Handle<Bullet>(ended) != watchedBullet) return;
    watchedBullet.Reset();
    // Also raised while the scene goes, when nothing is to be decided any more.
    if (!IsActiveAndEnabled()) return;
    WaitToExecute([this] { DecideShot(); }, 1.0f, eng::Clock::Frames);
}

void EnemyShootSequence::DecideShot() {
    MainCharacter* mc = MainCharacter::Instance();
    if (!mc || mc->IsDead) return;
    // A level already decided (a debug win during the shot) stays as it is.
    if (Brantik::GameManager* gm = Brantik::GameManager::Current(); gm && gm->LevelHasEnded()) return;
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("enemy_shot_missed");
    // The player has already lost control and the camera is on the shot: only its end can follow.
    mc->Die();
}

void EnemyShootSequence::StartSequence(eng::Handle<Bullet> enemyBullet) {
    Sequence::StartSequence();
    bullet = enemyBullet;
    Bullet* followed = bullet.Get();
    watchedBullet = followed && followed->InFlight() ? bullet : eng::Handle<Bullet>{};
    if (followed) shotSeenAt = followed->GetObject().Position();
    // Already over (it hit something in the frame before the sequence, or the pool took it back)
    // or no bullet at all.
    if (watchedBullet.IsNull()) WaitToExecute([this] { DecideShot(); }, 1.0f, eng::Clock::Frames);
    SetCameraActive(vCamChairRiding, false);
    SetCameraActive(vCamChairShooting, false);
    SetCameraActive(vCamEnemyShoot, true);
    if (MainCharacter* mc = MainCharacter::Instance()) mc->GetShot();
    Weapon* weapon = followed ? followed->Owner.Get() : nullptr;
    Character* shooter = weapon ? weapon->Owner() : nullptr;
    if (shooter) {
        // From behind the shooter toward its target: the line of the shot reads at once.
        vCamEnemyShoot->SetFollow(CenterOf(shooter));
        eng::Object* victim = CenterOf(MainCharacter::Instance());
        vCamEnemyShoot->SetLookAt(victim ? victim : CenterOf(shooter));
        vCamEnemyShoot->Snap();
    }
    // The camera rides the bullet in.
    eng::AudioService::Of(GetWorld()).PlayOneShot("whoosh", 0.8f);
    WaitToExecute([this] { SwitchCamerasFromBulletToChara(); }, 0.5f, eng::Clock::Real);
    if (mmSlowmo) mmSlowmo->Stop();
    if (mmEnemyShootSlowmo) mmEnemyShootSlowmo->Play();
}

void EnemyShootSequence::SwitchCamerasFromBulletToChara() {
    SetCameraActive(vCamEndGetShot, true);
    SetCameraActive(vCamEnemyShoot, false);
    UpdateCamAimTarget();
    UpdateCamBias();
}

void EnemyShootSequence::UpdateCamAimTarget() {
    eng::Object* center = CenterOf(MainCharacter::Instance());
    if (!center || bullet.IsNull()) return;
    // Toward the bullet; one gone or handed out again for another shot is not followed, the camera
    // turns to where it was seen. A bullet exactly at the centre gives no direction; the aim point
    // then stays on the centre.
    Bullet* followed = bullet.Get();
    eng::Vec3 at = followed ? followed->GetObject().Position() : shotSeenAt;
    eng::Vec3 u = (at - center->Position()).Normalized();
    camAimTarget->SetPosition(center->Position() + u * 3.0f);
}

void EnemyShootSequence::UpdateCamBias() {
    MainCharacter* mc = MainCharacter::Instance();
    if (!mc) return;
    eng::Vec3 o = camAimTarget->Position() - mc->Position();
    eng::Vec3 flat{o.x, 0.0f, o.z};
    float bias =
        flat.SqrLength() > 1e-8f ? eng::SignedAngle(eng::Vec3::Forward(), flat, eng::Vec3::Up()) : 0.0f;
    vCamEndGetShot->SetHeadingBias(bias);
}

}  // namespace Tarvo
