/*
 * Reports a lost level to the game manager, unless the level has already ended, and adds a haptic
 * pulse; it also registers the authored side of the first enemies.
 */
#include "gameplay/level/LevelManager_Tarvo.h"

#include "kit/GameManager.h"
#include "platform/core/Haptics.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo {

void LevelManager_Tarvo::NotifyLevelFailed(const std::string& loseMessage) {
    // The first outcome stands; a later one is not even felt.
    if (Brantik::GameManager* gm = Brantik::GameManager::Current(); gm && gm->LevelHasEnded()) return;
    if (Brantik::GameManager* gm = Brantik::GameManager::Current())
        gm->LevelManager_NotifyLevelFailed(loseMessage);
    else
        eng::Log::Warning("level", "the level failed (" + loseMessage + ") with no game manager loaded");
    // Reached with or without a game manager. Without one there is no ended state to ask for, so
    // each call warns and pulses again.
    eng::Haptics::Play(eng::HapticKind::Failure);
}

void LevelManager_Tarvo::Describe(eng::TypeBuilder<LevelManager_Tarvo>& t) {
    t.Base<Brantik::LevelManager>().Field("firstEnemySide", &LevelManager_Tarvo::firstEnemySide);
}

}  // namespace Tarvo
