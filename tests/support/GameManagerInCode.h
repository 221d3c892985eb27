#pragma once
// The game's manager put together in code, for tests that need one without the main scene: the
// taunt and run-up sequences and the three slow-motion feedback players that the main scene gives
// it, each reference filled in.

#include "flow/GameManager_Tarvo.h"
#include "gameplay/combat/TapFastSequence.h"
#include "gameplay/combat/TauntSequence.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/fx/FeedbackPlayer.h"

namespace Tarvo::fixtures {

inline GameManager_Tarvo& MakeGameManagerInCode(eng::World& world) {
    eng::Object& managers = world.CreateObject("GameManager");
    auto* gm = managers.AddComponent<GameManager_Tarvo>();
    gm->tauntSequence = managers.AddComponent<TauntSequence>();
    gm->tapFastSequence = managers.AddComponent<TapFastSequence>();
    gm->mmSlowmo = world.CreateObject("mmSlowmo", &managers).AddComponent<eng::FeedbackPlayer>();
    gm->mmEndSlowmo = world.CreateObject("mmEndSlowmo", &managers).AddComponent<eng::FeedbackPlayer>();
    gm->mmResetTimeScale =
        world.CreateObject("mmResetTimeScale", &managers).AddComponent<eng::FeedbackPlayer>();
    return *gm;
}

}  // namespace Tarvo::fixtures
