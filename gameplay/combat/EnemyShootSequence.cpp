#include "gameplay/combat/EnemyShootSequence.h"

#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Weapon.h"
#include "kit/GameManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/EventStream.h"
#include "platform/core/Object.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/FeedbackPlayer.h"

namespace Tarvo {

namespace {
void SetCameraActive(eng::VirtualCamera* cam, bool on) {
    if (cam) cam->GetObject().SetActive(on);
}
eng::Object* CenterOf(Character* c) {
    if (!c) return nullptr;
    if (c->Body() && c->Body()->Center()) return c->Body()->Center();
    return c->Body() ? &c->Body()->GetObject() : &c->GetObject();
}
}  // namespace

void EnemyShootSequence::Describe(eng::TypeBuilder<EnemyShootSequence>& t) {
    t.Base<Brantik::Sequence>()
        .Field("vCamEnemyShoot", &EnemyShootSequence::vCamEnemyShoot)
        .Field("vCamChairRiding", &EnemyShootSequence::vCamChairRiding)
        .Field("vCamChairShooting", &EnemyShootSequence::vCamChairShooting)
        .Field("vCamEndGetShot", &EnemyShootSequence::vCamEndGetShot)
        .Field("camAimTarget", &EnemyShootSequence::camAimTarget)
        .Field("mmEnemyShootSlowmo", &EnemyShootSequence::mmEnemyShootSlowmo)
        .Field("mmSlowmo", &EnemyShootSequence::mmSlowmo);
}

void EnemyShootSequence::OnCreate() {
    instance = this;
    Bullet::OnFlightEnded.Add(this, &EnemyShootSequence::Bullet_OnFlightEnded);
}

void EnemyShootSequence::OnDestroy() {
    Bullet::OnFlightEnded.Remove(this, &EnemyShootSequence::Bullet_OnFlightEnded);
    watchedBullet = nullptr;
    if (instance == this) instance = nullptr;
}

void EnemyShootSequence::Bullet_OnFlightEnded(Bullet* ended) {
    if (!ended || ended != watchedBullet) return;
    watchedBullet = nullptr;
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

void EnemyShootSequence::StartSequence(Bullet* enemyBullet) {
    Sequence::StartSequence();
    bullet = enemyBullet;
    watchedBullet = bullet && bullet->InFlight() ? bullet : nullptr;
    // Already over (it hit something in the frame before the sequence) or no bullet at all.
    if (!watchedBullet) WaitToExecute([this] { DecideShot(); }, 1.0f, eng::Clock::Frames);
    SetCameraActive(vCamChairRiding, false);
    SetCameraActive(vCamChairShooting, false);
    SetCameraActive(vCamEnemyShoot, true);
    if (MainCharacter* mc = MainCharacter::Instance()) mc->GetShot();
    Character* shooter = bullet && bullet->Owner ? bullet->Owner->Owner() : nullptr;
    if (vCamEnemyShoot && shooter) {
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
    if (!camAimTarget || !center || !bullet) return;
    // A bullet exactly at the centre gives no direction; the aim point then stays on the centre.
    eng::Vec3 u = (bullet->GetObject().Position() - center->Position()).Normalized();
    camAimTarget->SetPosition(center->Position() + u * 3.0f);
}

void EnemyShootSequence::UpdateCamBias() {
    MainCharacter* mc = MainCharacter::Instance();
    if (!vCamEndGetShot || !camAimTarget || !mc) return;
    eng::Vec3 o = camAimTarget->Position() - mc->Position();
    eng::Vec3 flat{o.x, 0.0f, o.z};
    float bias =
        flat.SqrLength() > 1e-8f ? eng::SignedAngle(eng::Vec3::Forward(), flat, eng::Vec3::Up()) : 0.0f;
    vCamEndGetShot->SetHeadingBias(bias);
}

}  // namespace Tarvo
