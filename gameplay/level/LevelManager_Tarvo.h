#pragma once
// The game's level manager: fails the level with a lose message and tells the chair which side the
// first enemies come from.

#include <string>

#include "kit/LevelManager.h"
#include "platform/core/WorldInstance.h"

namespace Tarvo {

class LevelManager_Tarvo : public Brantik::LevelManager {
public:
    static LevelManager_Tarvo* Instance() { return eng::WorldInstance<LevelManager_Tarvo>::Get(); }

    // The game manager's failure with the message, then a Failure pulse.
    void NotifyLevelFailed(const std::string& loseMessage);
    using Brantik::LevelManager::NotifyLevelFailed;
    int FirstEnemySide() const { return firstEnemySide; }

    void OnCreate() override { eng::WorldInstance<LevelManager_Tarvo>::Claim(GetWorld(), this); }
    void OnDestroy() override { eng::WorldInstance<LevelManager_Tarvo>::Release(GetWorld(), this); }

    static void Describe(eng::TypeBuilder<LevelManager_Tarvo>& t);

private:
    int firstEnemySide = -1;
};

}  // namespace Tarvo
