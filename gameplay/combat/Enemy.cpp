/*
 * Runs an enemy's reactions: delayed detection of the player, the one-time tutorial hint, the
 * victory dance and the scoring of its death. The kill chain, the enemy showing the hint and the
 * two kill callback lists are kept per world and shared by its enemies. A detection may show the
 * hint; the player's shot, or the death of the enemy showing it, takes it away. A death updates
 * the chain and raises its callbacks before the base character's death runs. Helpers for popping
 * in and fading canvas elements are here too.
 */
#include "gameplay/combat/Enemy.h"

#include "gameplay/characters/CharacterAnimParams.h"
#include "gameplay/characters/Character_Body.h"
#include "kit/SaveManager.h"
#include "platform/anim/Animator.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/EventStream.h"
#include "platform/core/Haptics.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"

namespace Tarvo {

Enemy::KillChain& Enemy::Chain() {
    return eng::World::Current().Local<KillChain>();
}

// Returns a reference to the slot so that callers can assign through it. The local struct gives
// the slot a type of its own in the world's storage, which is looked up by type.
Enemy*& Enemy::TutorialShownBy() {
    struct Shown {
        Enemy* enemy = nullptr;
    };
    return eng::World::Current().Local<Shown>().enemy;
}

eng::CallbackList<int>& Enemy::OnChainKill() {
    struct ChainKills {
        eng::CallbackList<int> list;
    };
    return eng::World::Current().Local<ChainKills>().list;
}
eng::CallbackList<Enemy*, int>& Enemy::OnKillScored() {
    struct KillsScored {
        eng::CallbackList<Enemy*, int> list;
    };
    return eng::World::Current().Local<KillsScored>().list;
}

void Enemy::Describe(eng::TypeBuilder<Enemy>& t) {
    t.Base<Character>()
        .Field("img_alerted", &Enemy::img_alerted)
        .Field("tutoGroup", &Enemy::tutoGroup)
        .Field("position", &Enemy::position)
        .Field("delayToDetectPlayer", &Enemy::delayToDetectPlayer)
        .Method("EnemyGroup_NotifyMainCharaDetected", &Enemy::EnemyGroup_NotifyMainCharaDetected);
}

// Scale and alpha are put to zero before the tweens start, so the image grows from nothing even if
// it was visible before. The OutBack ease passes full size and settles back at 1; a larger
// overshoot passes it further.
void PopInImage(eng::Image& image, float overshoot) {
    eng::Object& o = image.GetObject();
    o.SetActive(true);
    o.SetLocalScale({});
    eng::tweens::Scale(o, 1.0f, 0.25f).SetEase(eng::EaseType::OutBack, overshoot);
    image.SetAlpha(0.0f);
    FadeImage(image, 1.0f, 0.25f);
}

void PopInCanvasGroup(eng::CanvasGroup& group, float overshoot) {
    eng::Object& o = group.GetObject();
    o.SetActive(true);
    o.SetLocalScale({});
    eng::tweens::Scale(o, 1.0f, 0.25f).SetEase(eng::EaseType::OutBack, overshoot);
    group.SetAlpha(0.0f);
    FadeCanvasGroup(group, 1.0f, 0.25f);
}

void FadeImage(eng::Image& image, float to, float duration) {
    // The tween calls these lambdas after this function has returned, so they capture a pointer by
    // value. The fade starts from the alpha the image has at that time, not from a fixed one.
    eng::Image* img = &image;
    eng::tweens::Float(
        image.GetObject(), [img] { return img->Alpha(); }, [img](float a) { img->SetAlpha(a); }, to,
        duration);
}

void FadeCanvasGroup(eng::CanvasGroup& group, float to, float duration) {
    eng::CanvasGroup* g = &group;
    eng::tweens::Float(
        group.GetObject(), [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration);
}

void Enemy::OnFirstFrame() {
    Character::OnFirstFrame();
    // The world's kill chain and hint slot are made with the level, not at its first kill or shot.
    Chain();
    TutorialShownBy();
    if (_animator)
        _animator->SetInteger(CharacterAnimParams::Name(CharacterAnimParams::IntParams::Position), position);
}

void Enemy::EnemyGroup_NotifyMainCharaDetected() {
    // Not cancelled by a death: each behaviour decides what a late detection means for a corpse.
    WaitToExecute([this] { OnPlayerDetected.Invoke(); }, delayToDetectPlayer, eng::Clock::Real);

    // The hint does not wait for the detection delay. The flag is saved before the hint appears,
    // so later detections with the same save skip this block.
    auto& save = Brantik::SaveManager::currentSave();
    if (!save.hasDisplayTuto) {
        save.hasDisplayTuto = true;
        Brantik::SaveManager::SaveGame();
        if (tutoGroup) {
            PopInCanvasGroup(*tutoGroup, 2.0f);
            TutorialShownBy() = this;
            if (eng::EventStream::Enabled())
                eng::EventStream::Emit("tutorial", {{"shown", true}, {"who", GetObject().Name()}});
        }
    }
}

void Enemy::NotifyPlayerShot() {
    // Any enemy may be showing the hint, so the shot goes through the shared slot and not to a
    // particular enemy.
    if (TutorialShownBy()) TutorialShownBy()->HideTutorial();
}

void Enemy::HideTutorial() {
    if (TutorialShownBy() != this) return;
    // Emptied before the fade starts, so a second shot during the fade finds no one showing the
    // hint and does not restart it.
    TutorialShownBy() = nullptr;
    if (tutoGroup) {
        // The pop-in may still be running on slowed time: it must not bring the hint back.
        eng::tweens::Of(tutoGroup->GetObject()).Kill();
        eng::CanvasGroup* g = tutoGroup;
        eng::tweens::Float(
            g->GetObject(), [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, 0.2f)
            .SetUpdate(true);
    }
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("tutorial", {{"shown", false}, {"who", GetObject().Name()}});
}

void Enemy::OnDestroy() {
    // Only its own claim is cleared; left in place, the next player shot would call HideTutorial
    // on a destroyed enemy.
    if (TutorialShownBy() == this) TutorialShownBy() = nullptr;
    Character::OnDestroy();
}

void Enemy::EnemyGroup_NotifyMainCharaDeath() {
    if (_animator)
        _animator->SetTrigger(CharacterAnimParams::Name(CharacterAnimParams::TriggerParams::Dance));
    SetRandomVictoryFace();
    if (img_alerted) FadeImage(*img_alerted, 0.0f, 0.3f);
}

void Enemy::Die() {
    // A dead enemy that is hit again arrives here once more; without this return it would lengthen
    // the chain and score twice.
    if (IsDead) return;
    eng::Haptics::Play(eng::HapticKind::ImpactHeavy);

    float now = static_cast<float>(eng::Time::GameTime());
    // A clock that went back (a new world in the same run) starts a new chain rather than
    // reading as a negative gap.
    KillChain& chain = Chain();
    float gap = now - chain.lastDeathTime;
    // Two deaths at the same game time have a gap of 0 and do chain, while a gap equal to
    // multiKillDeltaTime does not. The gap runs from the latest death, not from the first, so a
    // chain can go on as long as each kill follows soon enough.
    bool chained = gap >= 0.0f && gap < chain.multiKillDeltaTime;
    if (chained) {
        ++chain.chainKillCount;
        OnChainKill().Invoke(chain.chainKillCount);
    } else {
        chain.chainKillCount = 1;
    }
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("kill", {{"who", GetObject().Name()}, {"chain", chain.chainKillCount}});
    // The score grows with the chain: three chained kills give 100, 200 and 300, 600 in all. The
    // count must be updated before this call.
    OnKillScored().Invoke(this, chain.chainKillCount * 100);

    _body->BecomeCorpse();
    // Written only after the gap was measured against the previous death; earlier, the gap would
    // always be 0 and every kill would chain.
    chain.lastDeathTime = now;
    // The enemy that holds the slot must go through HideTutorial, which also frees the slot and
    // stops a running pop-in. Others only fade their own group.
    if (TutorialShownBy() == this)
        HideTutorial();
    else if (tutoGroup)
        FadeCanvasGroup(*tutoGroup, 0.0f, 0.1f);
    Character::Die();
}

}  // namespace Tarvo
