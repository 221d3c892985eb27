/*
 * Each start or end notice becomes one hook call per change of state, and repeats are dropped. A
 * pair of flags, flipped together, guards the game and another the level: a start is ignored until
 * the matching end has come, and an end before the first start is ignored because the ended flags
 * begin as true.
 */
#include "kit/GameBehaviour.h"
#include "platform/core/World.h"

namespace Brantik {

eng::CallbackList<GameBehaviour*>& GameBehaviour::OnEnabling() {
    struct Enablings {
        eng::CallbackList<GameBehaviour*> list;
    };
    return eng::World::Current().Local<Enablings>().list;
}
eng::CallbackList<GameBehaviour*>& GameBehaviour::OnDisabling() {
    struct Disablings {
        eng::CallbackList<GameBehaviour*> list;
    };
    return eng::World::Current().Local<Disablings>().list;
}

void GameBehaviour::OnEnable() {
    if (!OnEnabling().Empty()) OnEnabling().Invoke(this);
}

void GameBehaviour::OnDisable() {
    if (!OnDisabling().Empty()) OnDisabling().Invoke(this);
}

void GameBehaviour::NotifyGameStart() {
    if (isGameStarted) return;
    // The flags change before the hook runs, so a hook that sends the same notice again returns at
    // once instead of recursing.
    isGameStarted = true;
    isGameEnded = false;
    OnGameStart();
}

void GameBehaviour::NotifyGameEnd() {
    if (isGameEnded) return;
    isGameStarted = false;
    isGameEnded = true;
    OnGameEnd();
}

void GameBehaviour::NotifyLevelStart() {
    if (isLevelStarted) return;
    isLevelStarted = true;
    isLevelEnded = false;
    OnLevelStart();
}

void GameBehaviour::NotifyLevelEnd() {
    if (isLevelEnded) return;
    isLevelStarted = false;
    isLevelEnded = true;
    OnLevelEnd();
}

}  // namespace Brantik
