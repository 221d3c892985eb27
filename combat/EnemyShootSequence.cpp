/*
 * Stages the main character being shot, in two camera views. StartSequence stores the bullet,
 * shows the view from behind the shooter, swaps the slow-motion feedbacks and queues a callback
 * that changes to the end view and turns it toward the side the bullet is on. The stored bullet
 * serves both halves: it leads to the shooter in the first and gives the direction in the second.
 */
#include "combat/EnemyShootSequence.h"

#include "characters/Character_Body.h"
#include "characters/MainCharacter.h"
#include "combat/Weapon.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Object.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/FeedbackPlayer.h"

namespace Tarvo {

ENG_REGISTER_COMPONENT(EnemyShootSequence, "EnemyShootSequence");

namespace {
void SetCameraActive(eng::VirtualCamera* cam, bool on) {
    if (cam) cam->GetObject().SetActive(on);
}
// Falls back from the body's centre to the body's object, then to the character's own object, so
// only a null character gives null.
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
}

void EnemyShootSequence::OnDestroy() {
    // Another instance may have taken over the pointer since; it must not be cleared then.
    if (instance == this) instance = nullptr;
}

void EnemyShootSequence::StartSequence(Bullet* enemyBullet) {
    Sequence::StartSequence();
    bullet = enemyBullet;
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
    // Counted on the real clock, so a slowed time scale does not stretch the half second.
    WaitToExecute([this] { SwitchCamerasFromBulletToChara(); }, 0.5f, eng::Clock::Real);
    if (mmSlowmo) mmSlowmo->Stop();
    if (mmEnemyShootSlowmo) mmEnemyShootSlowmo->Play();
}

void EnemyShootSequence::SwitchCamerasFromBulletToChara() {
    // On before the other goes off, so with both views set there is no gap between them.
    SetCameraActive(vCamEndGetShot, true);
    SetCameraActive(vCamEnemyShoot, false);
    // The bias is measured from the aim point, so the aim point has to be moved first.
    UpdateCamAimTarget();
    UpdateCamBias();
}

void EnemyShootSequence::UpdateCamAimTarget() {
    eng::Object* center = CenterOf(MainCharacter::Instance());
    if (!camAimTarget || !center || !bullet) return;
    // A bullet exactly at the centre gives no direction; the aim point then stays on the centre.
    eng::Vec3 u = (bullet->GetObject().Position() - center->Position()).Normalized();
    // The aim point lies 3 units from the centre toward the bullet: centre (0, 1, 0) and bullet
    // (0, 1, 8) give (0, 1, 3).
    camAimTarget->SetPosition(center->Position() + u * 3.0f);
}

void EnemyShootSequence::UpdateCamBias() {
    MainCharacter* mc = MainCharacter::Instance();
    if (!vCamEndGetShot || !camAimTarget || !mc) return;
    eng::Vec3 o = camAimTarget->Position() - mc->Position();
    eng::Vec3 flat{o.x, 0.0f, o.z};
    // Height is dropped, as only the heading counts. An aim point straight above or below the
    // character has none, and the bias is then 0.
    float bias =
        flat.SqrLength() > 1e-8f ? eng::SignedAngle(eng::Vec3::Forward(), flat, eng::Vec3::Up()) : 0.0f;
    vCamEndGetShot->SetHeadingBias(bias);
}

}  // namespace Tarvo
