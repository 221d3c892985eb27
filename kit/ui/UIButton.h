#pragma once
// The button of every screen: shrinks while pressed and raises OnClick when the finger is lifted,
// wherever it is then (the event system sends the lift to the element that got the press).

#include "platform/canvas/EventSystem.h"
#include "platform/core/Callbacks.h"

namespace Brantik {

class UIButton : public eng::PointerEventTrigger {
public:
    static constexpr float PRESSED_SCALE = 0.85f;
    static constexpr float PRESSED_SCALE_DURATION = 0.1f;  // seconds, game time

    static void Describe(eng::TypeBuilder<UIButton>& t);

    void OnPointerDown(const eng::PointerEventData& data) override;
    void OnPointerUp(const eng::PointerEventData& data) override;
    void OnFirstFrame() override;

    eng::Object* TransformToScale();

    // Press feedback on the parent object instead of the button's own.
    bool scaleParent = false;
    eng::Action OnClick;

private:
    eng::Object* transformToScale = nullptr;
};

}  // namespace Brantik
