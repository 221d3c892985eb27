/*
 * Maps positions along z to fractions of a bar and moves the fill and marker with the player until
 * the start line is crossed. OnUpdate retries Lay each frame until the level's parts exist; Lay
 * fixes the range and places the ticks that Prepare made. Crossing the start line sets
 * passedStart, which ends the updates, fades the bar and brings in the score.
 */
#include "flow/screens/UIFloorProgress.h"

#include <algorithm>

#include "flow/screens/Screen_HUD.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/EnemyGroup.h"
#include "gameplay/combat/Trigger.h"
#include "gameplay/level/LevelLayout.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/Tweens.h"

namespace Tarvo {

void UIFloorProgress::Describe(eng::TypeBuilder<UIFloorProgress>& t) {
    t.Field("group", &UIFloorProgress::group)
        .Required()
        .Field("track", &UIFloorProgress::track)
        .Field("fill", &UIFloorProgress::fill)
        .Required()
        .Field("marker", &UIFloorProgress::marker)
        .Required()
        .Field("startTick", &UIFloorProgress::startTick)
        .Field("endTick", &UIFloorProgress::endTick)
        .Field("groupTick", &UIFloorProgress::groupTick)
        .Field("ticks", &UIFloorProgress::ticks)
        .Field("hud", &UIFloorProgress::hud)
        .Required()
        .Field("fadeDuration", &UIFloorProgress::fadeDuration);
}

float UIFloorProgress::ProgressAt(float z) const {
    // From 10 to 110, a z of 35 gives 0.25, a z of 5 gives 0 and a z of 200 gives 1. An end not
    // beyond the start gives 0 and avoids dividing by zero.
    return endZ > fromZ ? std::clamp((z - fromZ) / (endZ - fromZ), 0.0f, 1.0f) : 0.0f;
}

// After the start line the score is left alone, so enabling the bar again does not hide it.
void UIFloorProgress::OnEnable() {
    // The score waits until the bar has had its run-up.
    if (!passedStart) hud->TXT_score->SetAlpha(0);
}

// Returns false with nothing changed while a part is missing. The bar's zero is where the player
// stands when this first succeeds.
bool UIFloorProgress::Lay() {
    MainCharacter* player = MainCharacter::Instance();
    LevelStart* start = LevelStart::Instance();
    LevelEnd* end = LevelEnd::Instance();
    if (!player || !start || !end || !start->StartTrigger() || !end->EndLevelTrigger()) return false;
    fromZ = player->Position().z;
    startZ = start->StartTrigger()->GetObject().Position().z;
    endZ = end->EndLevelTrigger()->GetObject().Position().z;
    Prepare();
    groupProgress.clear();
    for (float z : groupZ) groupProgress.push_back(ProgressAt(z));
    // The ticks are all copies of one template, so any tick can take any group's place; sorting
    // gives them out from start to end.
    std::sort(groupProgress.begin(), groupProgress.end());
    PlaceAt(startTick, ProgressAt(startZ));
    PlaceAt(endTick, 1.0f);
    // There may be fewer ticks than groups, for example when no template is set.
    for (size_t i = 0; i < groupTicks.size() && i < groupProgress.size(); ++i)
        PlaceAt(groupTicks[i], groupProgress[i]);
    return true;
}

void UIFloorProgress::Prepare() {
    if (prepared) return;
    // Set before the search, so an early call and the later one from Lay do not make the ticks
    // twice.
    prepared = true;
    std::vector<EnemyGroup*> groups;
    GetWorld().FindObjectsOfType(groups);
    groupZ.clear();
    for (EnemyGroup* g : groups) {
        // The entry trigger marks where the player meets the group; without one, the group's own
        // position is used.
        const eng::Object& at = g->EnterTriggger() ? g->EnterTriggger()->GetObject() : g->GetObject();
        groupZ.push_back(at.Position().z);
    }
    groupProgress.reserve(groupZ.size());
    // One tick per group, made once when the level is there.
    eng::ContentLibrary* content = GetWorld().Content();
    if (groupTick && content && ticks)
        for (size_t i = 0; i < groupZ.size(); ++i)
            if (eng::Object* tick = content->Instantiate(GetWorld(), groupTick, &ticks->GetObject()))
                groupTicks.push_back(tick->GetComponent<eng::RectTransform>());
}

void UIFloorProgress::PlaceAt(eng::RectTransform* tick, float progress) {
    if (!tick) return;
    // Anchored along a parent as wide as the track: its width is the whole way.
    tick->anchorMin = {progress, 0.5f};
    // Equal anchors pin the tick to one point: 0.25 is a quarter of the way across at any parent
    // width. The x offset is cleared and the authored height kept.
    tick->anchorMax = {progress, 0.5f};
    tick->anchoredPosition = {0, tick->anchoredPosition.y};
}

void UIFloorProgress::OnUpdate() {
    if (!laid) laid = Lay();
    if (!laid || passedStart) return;
    MainCharacter* player = MainCharacter::Instance();
    if (!player) return;
    float z = player->Position().z;
    float p = ProgressAt(z);
    fill->SetFillAmount(p);
    PlaceAt(marker, p);
    // Tested after the fill and marker are set, so the crossing frame is drawn too and the bar
    // fades from there.
    if (z < startZ) return;
    passedStart = true;
    eng::CanvasGroup* g = group;
    eng::tweens::Float(
        g->GetObject(), [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, fadeDuration);
    hud->DisplayScore();
}

}  // namespace Tarvo
