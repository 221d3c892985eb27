/*
 * Passes a win or loss reported by gameplay to the game manager and answers it with a vibration,
 * as long as the level has not already ended.
 */
#include "kit/LevelManager.h"

#include "kit/GameManager.h"
#include "platform/core/Haptics.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void LevelManager::NotifyLevelComplete() {
    // The first outcome stands; a later one is not even felt.
    if (GameManager* gm = GameManager::Current(); gm && gm->LevelHasEnded()) return;
    if (GameManager* gm = GameManager::Current())
        gm->LevelManager_NotifyLevelComplete();
    else
        eng::Log::Warning("level", "a level was completed with no game manager loaded");
    // This sits outside the branch, so the pulse also plays when no game manager is loaded and
    // only the warning was logged.
    eng::Haptics::Play(eng::HapticKind::Success);
}

void LevelManager::NotifyLevelFailed() {
    // Without this check, a failure arriving after a win would still reach the game manager and
    // pulse.
    if (GameManager* gm = GameManager::Current(); gm && gm->LevelHasEnded()) return;
    if (GameManager* gm = GameManager::Current())
        gm->LevelManager_NotifyLevelFailed();
    else
        eng::Log::Warning("level", "a level was failed with no game manager loaded");
    eng::Haptics::Play(eng::HapticKind::Failure);
}

void LevelManager::Describe(eng::TypeBuilder<LevelManager>& t) {
    t.Method("NotifyLevelComplete", &LevelManager::NotifyLevelComplete)
        .Method("NotifyLevelFailed", &LevelManager::NotifyLevelFailed);
}

}  // namespace Brantik
