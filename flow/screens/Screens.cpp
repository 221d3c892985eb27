/*
 * Registers each screen slot under the text name by which scene data fills it. No slot is marked
 * required, so a scene may leave some empty; those keep their null default, and code that uses a
 * slot has to allow for it.
 */
#include "flow/screens/Screens.h"

#include "flow/screens/Screen_HUD.h"
#include "flow/screens/Screen_LevelFailed.h"
#include "flow/screens/Screen_SimpleLevelCompleted.h"
#include "flow/screens/Screen_Start.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Screens_SimpleTemplate::Describe(eng::TypeBuilder<Screens_SimpleTemplate>& t) {
    // The base record registers no fields, so leaving it unnamed here loses nothing.
    t.Field("startScreen", &Screens_SimpleTemplate::startScreen)
        .Field("simpleLevelCompleted", &Screens_SimpleTemplate::simpleLevelCompleted)
        .Field("levelFailed", &Screens_SimpleTemplate::levelFailed)
        .Field("levelCompleted", &Screens_SimpleTemplate::levelCompleted)
        .Field("levelCompletedChestRoom", &Screens_SimpleTemplate::levelCompletedChestRoom)
        .Field("chestRoom", &Screens_SimpleTemplate::chestRoom)
        .Field("rewardLoading", &Screens_SimpleTemplate::rewardLoading)
        .Field("rewardWon", &Screens_SimpleTemplate::rewardWon)
        .Field("debugRewarded", &Screens_SimpleTemplate::debugRewarded)
        .Field("screen_hud", &Screens_SimpleTemplate::screen_hud);
}

}  // namespace Brantik
