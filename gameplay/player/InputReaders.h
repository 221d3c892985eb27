#pragma once
// Readers that turn a dragging finger into a number each frame, and the on-screen joystick shown
// while a level runs. No behaviour of the game reads them; level content may.

#include "kit/GameBehaviour.h"
#include "kit/Singleton.h"
#include "platform/core/Math.h"

namespace Brantik {

// The horizontal drag since the last frame.
class Input_DeltaSwipeX : public Singleton<Input_DeltaSwipeX> {
public:
    float Value() const { return value; }
    void OnFirstFrame() override { sensitivity = mobileSensitivity; }
    void OnUpdate() override;
    static void Describe(eng::TypeBuilder<Input_DeltaSwipeX>& t);

    float mobileSensitivity = 0.05f;
    bool smoothing = false;
    float smoothSpeed = 0.0f;

private:
    float sensitivity = 0.0f;
    eng::Vec3 lastPos{};
    float targValue = 0.0f;
    float value = 0.0f;
};

// A virtual horizontal stick anchored where the touch began: -1 to 1.
class Input_HorizontalStick : public Singleton<Input_HorizontalStick> {
public:
    float Value() const { return value; }
    void OnUpdate() override;
    static void Describe(eng::TypeBuilder<Input_HorizontalStick>& t);

    float stickSize = 3000.0f;

private:
    eng::Vec3 startPos{};
    float value = 0.0f;
};

}  // namespace Brantik

namespace Tarvo {

// Shows its first child (the joystick control) while a level runs.
class InGameJoystick : public Brantik::GameBehaviour {
public:
    static void Describe(eng::TypeBuilder<InGameJoystick>& t);

protected:
    void OnLevelStart() override;
    void OnLevelEnd() override;
};

}  // namespace Tarvo
