#pragma once
// Stages an enemy's shot at the player: a camera on the shooter, then, half a real second later, a
// camera on the player turned toward the incoming bullet. The player loses control at once. Started
// at most once per level; nothing in the game stops it. The shot decides the level: a bullet that ends
// without killing the player (a prop, the floor, its expiry, a pool re-use) fails it as a hit would.

#include "kit/Sequence.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace eng {
class FeedbackPlayer;
class Object;
class VirtualCamera;
}  // namespace eng

namespace Tarvo {

class Bullet;

class EnemyShootSequence : public Brantik::Sequence {
public:
    static EnemyShootSequence* Instance() { return instance; }

    using Brantik::Sequence::StartSequence;
    // The shot of `enemyBullet`; a bullet already gone (its handle stale) decides the shot at once.
    void StartSequence(eng::Handle<Bullet> enemyBullet);
    void StopSequence() override { Sequence::StopSequence(); }
    // None once the bullet is gone or the pool has handed it out for another shot.
    Bullet* FollowedBullet() const;

    void OnCreate() override;
    void OnDestroy() override;
    static void Describe(eng::TypeBuilder<EnemyShootSequence>& t);

    eng::VirtualCamera* vCamEnemyShoot = nullptr;
    eng::VirtualCamera* vCamChairRiding = nullptr;
    eng::VirtualCamera* vCamChairShooting = nullptr;
    eng::VirtualCamera* vCamEndGetShot = nullptr;
    eng::Object* camAimTarget = nullptr;
    eng::FeedbackPlayer* mmEnemyShootSlowmo = nullptr;
    eng::FeedbackPlayer* mmSlowmo = nullptr;

private:
    void SwitchCamerasFromBulletToChara();
    void Bullet_OnFlightEnded(Bullet* ended);
    // The frame after the followed bullet ended, once its hit (if any) has been dealt.
    void DecideShot();
    void UpdateCamAimTarget();
    void UpdateCamBias();

    eng::Handle<Bullet> bullet;
    // The followed flight until it ends (compared by handle: a pool's re-issue is another flight).
    eng::Handle<Bullet> watchedBullet;
    // Where the followed bullet was when the sequence took it: the camera turns there if it is gone.
    eng::Vec3 shotSeenAt{};
    static inline EnemyShootSequence* instance = nullptr;
};

}  // namespace Tarvo
