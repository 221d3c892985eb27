#pragma once
// The scene's directional light, shining along its object's forward axis, with the ambient light
// of the scene. With several enabled lights, the most recently enabled one is used.
// Content: {"type": "Light", "color": [1, 0.97, 0.92, 1], "intensity": 1, "shadowStrength": 0.6,
//           "ambient": [0.55, 0.58, 0.65, 1]}

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {

class Light : public Component {
public:
    static void Describe(TypeBuilder<Light>& t);

    Color color{1.0f, 0.97f, 0.92f, 1};
    float intensity = 1.0f;
    float shadowStrength = 0.6f;  // 0..1, clamped when drawn
    Color ambient{0.55f, 0.58f, 0.65f, 1};

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
