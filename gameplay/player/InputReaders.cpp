/*
 * Holding the pointer down yields a number each frame: one reader measures the drag since the
 * previous frame, the other the offset from where the press began. Both keep the result for
 * Value() and fall back to zero once the pointer is up. The joystick's first child is switched on
 * and off by the level broadcasts.
 */
#include "gameplay/player/InputReaders.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Input_DeltaSwipeX::Describe(eng::TypeBuilder<Input_DeltaSwipeX>& t) {
    t.Field("mobileSensitivity", &Input_DeltaSwipeX::mobileSensitivity)
        .Field("smoothing", &Input_DeltaSwipeX::smoothing)
        .Field("smoothSpeed", &Input_DeltaSwipeX::smoothSpeed);
}

void Input_DeltaSwipeX::OnUpdate() {
    if (!eng::Input::PointerHeld()) {
        value = 0.0f;
        targValue = 0.0f;
        return;
    }
    eng::Vec3 pointer = eng::Input::PointerPosition();
    // The last position is left over from the previous drag, so without this a new press would
    // start with a jump.
    if (eng::Input::PointerDown()) lastPos = pointer;
    eng::Vec3 d = (pointer - lastPos) * eng::Input::Dpi();
    targValue = d.x * sensitivity / 100.0f;
    // The factor is capped at 1 so a long frame cannot overshoot the target: a smoothSpeed of 10
    // at 0.02 seconds closes 0.2 of the gap.
    value = smoothing ? value + (targValue - value) * std::min(1.0f, smoothSpeed * eng::Time::DeltaTime())
                      : targValue;
    lastPos = pointer;
}

void Input_HorizontalStick::Describe(eng::TypeBuilder<Input_HorizontalStick>& t) {
    t.Field("stickSize", &Input_HorizontalStick::stickSize);
}

void Input_HorizontalStick::OnUpdate() {
    if (!eng::Input::PointerHeld()) {
        value = 0.0f;
        return;
    }
    if (eng::Input::PointerDown()) startPos = eng::Input::PointerPosition();
    eng::Vec3 d = (eng::Input::PointerPosition() - startPos) * eng::Input::Dpi();
    // Clamping first bounds the result: with stickSize 3000, a d.x of 1500 gives 0.5 and 4500
    // gives 1. stickSize must be above zero.
    value = std::clamp(d.x, -stickSize, stickSize) / stickSize;
}

}  // namespace Brantik

namespace Tarvo {

void InGameJoystick::OnLevelStart() {
    GameBehaviour::OnLevelStart();
    if (eng::Object* stick = GetObject().Child(0)) stick->SetActive(true);
}

void InGameJoystick::OnLevelEnd() {
    GameBehaviour::OnLevelEnd();
    if (eng::Object* stick = GetObject().Child(0)) stick->SetActive(false);
}

void InGameJoystick::Describe(eng::TypeBuilder<InGameJoystick>& t) {
    t.Base<Brantik::GameBehaviour>();
}

}  // namespace Tarvo
