/*
 * Press feedback and click of a button: the press starts a tween down, the lift starts one back to
 * 1, plays the click and then raises OnClick. Both handlers run the base trigger first and get
 * their object from TransformToScale, which resolves it on demand.
 */
#include "kit/ui/UIButton.h"

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioService.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

void UIButton::Describe(eng::TypeBuilder<UIButton>& t) {
    t.Base<eng::PointerEventTrigger>().Field("scaleParent", &UIButton::scaleParent);
}

void UIButton::OnFirstFrame() {
    PointerEventTrigger::OnFirstFrame();
    // A button without a parent scales itself even when scaleParent is set.
    transformToScale = scaleParent && GetObject().Parent() ? GetObject().Parent() : &GetObject();
}

eng::Object* UIButton::TransformToScale() {
    // A press in the frame the button appeared comes before its first-frame hook.
    if (!transformToScale) OnFirstFrame();
    return transformToScale;
}

void UIButton::OnPointerDown(const eng::PointerEventData& data) {
    PointerEventTrigger::OnPointerDown(data);
    eng::tweens::Scale(*TransformToScale(), PRESSED_SCALE, PRESSED_SCALE_DURATION)
        .SetEase(eng::EaseType::OutCubic);
}

void UIButton::OnPointerUp(const eng::PointerEventData& data) {
    PointerEventTrigger::OnPointerUp(data);
    eng::tweens::Scale(*TransformToScale(), 1.0f, PRESSED_SCALE_DURATION);
    eng::AudioService::Of(GetWorld()).PlayOneShot("click");
    // Raised last, so the scale-back and the sound have started before a subscriber can hide the
    // screen.
    OnClick.Invoke();
}

}  // namespace Brantik
