#pragma once
// One step of the key row: empty, ready for the next key, or earned, with the link drawn before it.

#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class RectTransform;
class ParticleSystemComponent;
}  // namespace eng

namespace Brantik {

struct UIKeyStep {
    static void Describe(eng::TypeBuilder<UIKeyStep>& t);

    // The empty look only: no marker, not earned, the link untinted.
    void ShowEmpty();
    void ShowReady();
    void ShowEarned();
    void TintLink(eng::Color color);
    // Ends the pops of this step's marker and earned look.
    void KillTweens();

    eng::RectTransform* IMG_link = nullptr;  // optional: the first step has none
    eng::RectTransform* IMG_keyDisabled = nullptr;
    eng::RectTransform* IMG_keyReady = nullptr;
    eng::RectTransform* IMG_keyValidate = nullptr;
    eng::Color disabledColor{0.78f, 0.8f, 0.86f, 1};
    eng::Color enabledColor{1, 0.8f, 0.15f, 1};
    eng::ParticleSystemComponent* FX_splash = nullptr;
};

}  // namespace Brantik
