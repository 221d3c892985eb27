/*
 * Binds the managers, screens and records of the flow to the text names they are known by, in one
 * flat list of calls. The gameplay layer registers its types first, and the list then adds this
 * layer's own.
 */
#include "flow/RegisterTypes.h"

#include "flow/GameManager_Tarvo.h"
#include "flow/UIManager_Tarvo.h"
#include "flow/screens/EndScoreCoinCloudSequence.h"
#include "flow/screens/Screen_ChestRoom.h"
#include "flow/screens/Screen_Debug_Rewarded.h"
#include "flow/screens/Screen_HUD.h"
#include "flow/screens/Screen_LevelCompleted.h"
#include "flow/screens/Screen_LevelCompleted_ChestRoom.h"
#include "flow/screens/Screen_LevelFailed.h"
#include "flow/screens/Screen_PauseMenu.h"
#include "flow/screens/Screen_RewardLoading.h"
#include "flow/screens/Screen_RewardWon.h"
#include "flow/screens/Screen_SimpleLevelCompleted.h"
#include "flow/screens/Screen_Start.h"
#include "flow/screens/Screens.h"
#include "flow/screens/TapFastSequenceUI.h"
#include "flow/screens/UIChestRoomCell.h"
#include "flow/screens/UIChestRoomKey.h"
#include "flow/screens/UIFloorProgress.h"
#include "flow/screens/UIKeyStep.h"
#include "gameplay/RegisterTypes.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo::flow {

void RegisterTypes() {
    // The flow builds on gameplay types: GameManager_Tarvo, for one, has fields that point to
    // TauntSequence and TapFastSequence. Calling the lower layer here also means that a caller
    // needs only this one function.
    Tarvo::gameplay::RegisterTypes();

    // A new component of the flow needs its own line here and its header above. The compiler
    // checks the class but not the string, so a misspelt name still builds.
    eng::TypeRegistry::RegisterComponent<GameManager_Tarvo>("GameManager_Tarvo");
    eng::TypeRegistry::RegisterComponent<UIManager_Tarvo>("UIManager_Tarvo");
    // Records have their own call but stand in the same list as the components, so choose the call
    // by the kind of type and not by the neighbouring lines.
    eng::TypeRegistry::RegisterRecord<Brantik::FloatRange>("FloatRange");
    eng::TypeRegistry::RegisterComponent<Brantik::EndScoreCoinCloudSequence>("EndScoreCoinCloudSequence");
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_ChestRoom>("Screen_ChestRoom");
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_Debug_Rewarded>("Screen_Debug_Rewarded");
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_HUD>("Screen_HUD");
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_LevelCompleted>("Screen_LevelCompleted");
    // The text name leaves out the namespace, as it does for the other Brantik types here. Two
    // classes with the same short name in different namespaces would therefore ask for the same
    // text name.
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_LevelCompleted_ChestRoom>(
        "Screen_LevelCompleted_ChestRoom");
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_LevelFailed>("Screen_LevelFailed");
    eng::TypeRegistry::RegisterComponent<Screen_PauseMenu>("Screen_PauseMenu");
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_RewardLoading>("Screen_RewardLoading");
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_RewardWon>("Screen_RewardWon");
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_SimpleLevelCompleted>("Screen_SimpleLevelCompleted");
    eng::TypeRegistry::RegisterComponent<Brantik::Screen_Start>("Screen_Start");
    eng::TypeRegistry::RegisterRecord<Brantik::Screens>("Screens");
    eng::TypeRegistry::RegisterRecord<Brantik::Screens_SimpleTemplate>("Screens_SimpleTemplate");
    eng::TypeRegistry::RegisterComponent<Brantik::TapFastSequenceUI>("TapFastSequenceUI");
    eng::TypeRegistry::RegisterComponent<Brantik::UIChestRoomCell>("UIChestRoomCell");
    eng::TypeRegistry::RegisterComponent<Brantik::UIChestRoomKey>("UIChestRoomKey");
    eng::TypeRegistry::RegisterComponent<UIFloorProgress>("UIFloorProgress");
    eng::TypeRegistry::RegisterRecord<Brantik::UIKeyStep>("UIKeyStep");
}

}  // namespace Tarvo::flow
