/*
 * Shows one key step by switching its pictures and tinting its link. ShowEmpty is the full reset,
 * while ShowReady and ShowEarned only add to what is already shown, so a clean change of state
 * starts from ShowEmpty. Picture slots may be null and are then skipped.
 */
#include "flow/screens/UIKeyStep.h"

#include "platform/canvas/Graphic.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

void UIKeyStep::Describe(eng::TypeBuilder<UIKeyStep>& t) {
    t.Field("IMG_link", &UIKeyStep::IMG_link)
        .Field("IMG_keyDisabled", &UIKeyStep::IMG_keyDisabled)
        .Field("IMG_keyReady", &UIKeyStep::IMG_keyReady)
        .Field("IMG_keyValidate", &UIKeyStep::IMG_keyValidate)
        .Field("disabledColor", &UIKeyStep::disabledColor)
        .Field("enabledColor", &UIKeyStep::enabledColor)
        .Field("FX_splash", &UIKeyStep::FX_splash);
}

namespace {

// The scale goes back to 1 as well, so an element left at another size by an interrupted pop
// returns to full size.
void SetShown(eng::RectTransform* element, bool shown) {
    if (!element) return;
    eng::Object& object = element->GetObject();
    object.SetLocalScale({1, 1, 1});
    object.SetActive(shown);
}

}  // namespace

// Killing leaves the pictures as they are at that moment; ShowEmpty restores them but does not end
// tweens itself.
void UIKeyStep::KillTweens() {
    eng::RectTransform* popped[] = {IMG_keyReady, IMG_keyValidate};
    for (eng::RectTransform* element : popped)
        if (element) eng::tweens::Of(element->GetObject()).Kill();
}

void UIKeyStep::ShowEmpty() {
    SetShown(IMG_keyDisabled, true);
    SetShown(IMG_keyReady, false);
    SetShown(IMG_keyValidate, false);
    TintLink(disabledColor);
}

void UIKeyStep::ShowReady() {
    if (IMG_keyReady) IMG_keyReady->GetObject().SetActive(true);
}

// The ready marker is not hidden here; only ShowEmpty switches it off.
void UIKeyStep::ShowEarned() {
    if (IMG_keyValidate) IMG_keyValidate->GetObject().SetActive(true);
    TintLink(enabledColor);
}

void UIKeyStep::TintLink(eng::Color color) {
    if (!IMG_link) return;
    // The slot holds a transform, so the image is looked up on its object; a link without one
    // keeps its look.
    if (eng::Image* image = IMG_link->GetObject().GetComponent<eng::Image>()) image->SetColor(color);
}

}  // namespace Brantik
