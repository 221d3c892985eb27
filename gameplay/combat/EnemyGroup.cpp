#include "gameplay/combat/EnemyGroup.h"

#include <algorithm>

#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/Trigger.h"
#include "kit/GameManager.h"
#include "platform/core/EventStream.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace Tarvo {

eng::CallbackList<EnemyGroup*>& EnemyGroup::OnEnter() {
    struct GroupsEntered {
        eng::CallbackList<EnemyGroup*> list;
    };
    return eng::World::Current().Local<GroupsEntered>().list;
}

void EnemyGroup::Describe(eng::TypeBuilder<EnemyGroup>& t) {
    t.Field("enterTrigger", &EnemyGroup::enterTrigger)
        .Required()
        .Field("endPoint", &EnemyGroup::endPoint)
        .Required()
        .Field("startCamTargPoint", &EnemyGroup::startCamTargPoint)
        .Required()
        .Field("endCamTargPoint", &EnemyGroup::endCamTargPoint)
        .Required()
        .Field("enemies", &EnemyGroup::enemies)
        .Field("deathDelayToRemoveEnemyFromList", &EnemyGroup::deathDelayToRemoveEnemyFromList)
        .Field("snapCamOnEnemies", &EnemyGroup::snapCamOnEnemies);
}

void EnemyGroup::OnFirstFrame() {
    Character::OnDeath().Add(this, &EnemyGroup::Character_OnDeath);
    enterTrigger->OnEnter.Add(this, &EnemyGroup::EnterTriger_OnEnter);
    aliveEnemies.clear();
    aliveEnemies.reserve(enemies.size());
    // A listed enemy that did not resolve was reported where it was named.
    for (Enemy* e : enemies)
        if (e) aliveEnemies.push_back(e);
}

Enemy* EnemyGroup::FirstAliveEnemy() const {
    for (const eng::Handle<Enemy>& h : aliveEnemies)
        if (Enemy* e = h.Get()) return e;
    return nullptr;
}

void EnemyGroup::OnDestroy() {
    Character::OnDeath().Remove(this, &EnemyGroup::Character_OnDeath);
    enterTrigger->OnEnter.Remove(this, &EnemyGroup::EnterTriger_OnEnter);
    // The main character may outlive this group within the frame that tears the scene down.
    if (MainCharacter* watched = watchedMainCharacter.Get())
        watched->OnDeathInstance.Remove(this, &EnemyGroup::MainCharacter_OnDeath);
    watchedMainCharacter.Reset();
}

void EnemyGroup::EnterTriger_OnEnter(eng::Collider&) {
    // A level already decided (a debug win mid-ride) starts no more fights.
    if (Brantik::GameManager* gm = Brantik::GameManager::Current(); gm && gm->LevelHasEnded()) return;
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("group_enter",
                               {{"group", GetObject().Name()}, {"enemies", aliveEnemies.size()}});
    OnEnter().Invoke(this);
    // Once per main character: a second entry must not make the survivors celebrate twice.
    MainCharacter* mc = MainCharacter::Instance();
    if (mc && mc != watchedMainCharacter.Get()) {
        if (MainCharacter* watched = watchedMainCharacter.Get())
            watched->OnDeathInstance.Remove(this, &EnemyGroup::MainCharacter_OnDeath);
        mc->OnDeathInstance.Add(this, &EnemyGroup::MainCharacter_OnDeath);
        watchedMainCharacter = mc;
    }
    for (const eng::Handle<Enemy>& h : aliveEnemies)
        if (Enemy* e = h.Get()) e->EnemyGroup_NotifyMainCharaDetected();
    engaged = true;
}

void EnemyGroup::OnUpdate() {
    // Enemies destroyed meanwhile leave the list at once: only the dead wait their delay.
    std::erase_if(aliveEnemies, [](const eng::Handle<Enemy>& h) { return !h.Get(); });
    if (!engaged || rideHasPassed || aliveEnemies.empty()) return;
    MainCharacter* mc = MainCharacter::Instance();
    if (!mc) return;
    // Levels run along world forward: the ride has passed an enemy once it is this far beyond it.
    constexpr float kPassedBy = 1.0f;
    float rideZ = mc->Position().z;
    bool anyStanding = false;
    for (const eng::Handle<Enemy>& h : aliveEnemies) {
        Enemy* e = h.Get();
        if (e->IsDead) continue;  // leaves the list on its own a moment after its death
        if (e->Position().z + kPassedBy > rideZ) return;
        anyStanding = true;
    }
    if (!anyStanding) return;
    rideHasPassed = true;
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("group_passed",
                               {{"group", GetObject().Name()}, {"enemies", aliveEnemies.size()}});
}

void EnemyGroup::Character_OnDeath(Character* character) {
    if (!character->IsEnemy()) return;
    eng::Handle<Enemy> enemy(static_cast<Enemy*>(character));
    if (std::find(aliveEnemies.begin(), aliveEnemies.end(), enemy) == aliveEnemies.end()) return;
    WaitToExecute(
        [this, enemy] {
            auto it = std::find(aliveEnemies.begin(), aliveEnemies.end(), enemy);
            if (it != aliveEnemies.end()) aliveEnemies.erase(it);
        },
        deathDelayToRemoveEnemyFromList, eng::Clock::Real);
}

void EnemyGroup::MainCharacter_OnDeath() {
    for (const eng::Handle<Enemy>& h : aliveEnemies)
        if (Enemy* e = h.Get()) e->EnemyGroup_NotifyMainCharaDeath();
}

void EnableRandomEnemyGroup::Describe(eng::TypeBuilder<EnableRandomEnemyGroup>& t) {
    t.Field("spawnEnemies", &EnableRandomEnemyGroup::spawnEnemies);
}

void EnableRandomEnemyGroup::OnCreate() {
    const auto& children = GetObject().Children();
    for (eng::Object* child : children) child->SetActive(false);
    // Drawn even when nothing is shown, so the random sequence does not depend on the switch.
    int count = static_cast<int>(children.size());
    int index = eng::Random::Range(0, count);
    if (spawnEnemies && count > 0) children[static_cast<size_t>(index)]->SetActive(true);
}

}  // namespace Tarvo
