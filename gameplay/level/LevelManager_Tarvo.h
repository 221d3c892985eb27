#pragma once
// The game's level manager: fails the level with a lose message and tells the chair which side the
// first enemies come from.

#include <string>

#include "kit/LevelManager.h"

namespace Tarvo {

class LevelManager_Tarvo : public Brantik::LevelManager {
public:
    static LevelManager_Tarvo* Instance() { return instance; }

    // The game manager's failure with the message, then a Failure pulse.
    void NotifyLevelFailed(const std::string& loseMessage);
    using Brantik::LevelManager::NotifyLevelFailed;
    int FirstEnemySide() const { return firstEnemySide; }

    void OnCreate() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static void Describe(eng::TypeBuilder<LevelManager_Tarvo>& t);

private:
    int firstEnemySide = -1;
    static inline LevelManager_Tarvo* instance = nullptr;
};

}  // namespace Tarvo
