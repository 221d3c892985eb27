/*
 * Makes a character's body flash and plays a feedback when its OnHit is raised. The first frame
 * gathers the renderers and subscribes; a hit then starts a countdown that each update turns into
 * a fading flash strength. A new hit restarts the fade at full strength instead of adding to it.
 */
#include "gameplay/characters/Character_HitFeedback.h"

#include "gameplay/characters/Character_Body.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/graphics/Renderer.h"

namespace Tarvo {

void Character_HitFeedback::Describe(eng::TypeBuilder<Character_HitFeedback>& t) {
    t.Base<CharacterComponent>()
        .Field("flashColor", &Character_HitFeedback::flashColor)
        .Field("flashDuration", &Character_HitFeedback::flashDuration)
        .Field("mm_hit", &Character_HitFeedback::mm_hit);
}

void Character_HitFeedback::OnFirstFrame() {
    _owner->Body()->GetObject().GetComponentsInChildren(renderers, true);
    _owner->OnHit.Add(this, &Character_HitFeedback::Owner_OnHit);
    subscribed = true;
}

void Character_HitFeedback::OnDestroy() {
    // An object destroyed before its first frame never subscribed, so there is nothing to take
    // back.
    if (subscribed) _owner->OnHit.Remove(this, &Character_HitFeedback::Owner_OnHit);
}

void Character_HitFeedback::Owner_OnHit() {
    flashLeft = flashDuration;
    SetFlash(flashColor.a);
    if (mm_hit) mm_hit->Play();
}

void Character_HitFeedback::OnUpdate() {
    if (flashLeft <= 0) return;
    flashLeft -= eng::Time::UnscaledDeltaTime();
    // Linear fade: with alpha 1 and 0.05 of 0.15 seconds left the strength is one third. The step
    // that passes zero writes exactly 0, so no tint remains, and a zero duration never reaches the
    // division.
    SetFlash(flashLeft > 0 && flashDuration > 0 ? flashColor.a * flashLeft / flashDuration : 0.0f);
}

void Character_HitFeedback::SetFlash(float strength) {
    for (eng::Renderer* r : renderers) r->flash = {flashColor.r, flashColor.g, flashColor.b, strength};
}

}  // namespace Tarvo
