#pragma once

#include "platform/core/TypeBuilderFwd.h"
// The records that name a game's concrete screens, filled in the user-interface scene.

namespace Brantik {

class Screen;
class Screen_Start;
class Screen_SimpleLevelCompleted;
class Screen_LevelFailed;
class Screen_HUD;

struct Screens {
    static void Describe(eng::TypeBuilder<Screens>&) {}
};

// Screens whose own classes come later are held as plain screens: any panel can stand in for them.
struct Screens_SimpleTemplate : Screens {
    static void Describe(eng::TypeBuilder<Screens_SimpleTemplate>& t);

    Screen_Start* startScreen = nullptr;
    Screen_SimpleLevelCompleted* simpleLevelCompleted = nullptr;
    Screen_LevelFailed* levelFailed = nullptr;
    Screen* levelCompleted = nullptr;  // the key-progress screen
    Screen* levelCompletedChestRoom = nullptr;
    Screen* chestRoom = nullptr;
    Screen* rewardLoading = nullptr;
    Screen* rewardWon = nullptr;
    Screen* debugRewarded = nullptr;
    Screen_HUD* screen_hud = nullptr;
};

}  // namespace Brantik
