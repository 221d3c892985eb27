#pragma once
// Keeps a canvas element over a point of the world: an alert mark or a hint above a character.
// The element's rectangle should be anchored at the canvas's bottom left; each frame after the
// updates its offset becomes the target's projection in canvas units. Behind the camera it is
// scaled to nothing.
//
//   {"type": "UIFollowWorld", "target": "#center", "offset": [0, 1.1, 0]}

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {

class Object;

class UIFollowWorld : public Component {
public:
    static void Describe(TypeBuilder<UIFollowWorld>& t);

    Object* target = nullptr;
    Vec3 offset{};  // world units added to the target's position

    void OnAfterUpdate() override;
};

}  // namespace eng
