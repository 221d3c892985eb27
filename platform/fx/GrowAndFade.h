#pragma once
// A one-shot flash of a mesh: each time its object is activated it grows from `fromScale` to
// `toScale` while the renderer's colour fades from `fromAlpha` to `toAlpha`, then deactivates the
// object. Fireballs and shock rings of explosions; a feedback player's SetActive starts it.
//
//   {"type": "GrowAndFade", "fromScale": [0.2, 0.2, 0.2], "toScale": [3, 3, 3], "duration": 0.4,
//    "fromAlpha": 1, "toAlpha": 0, "ease": "OutCubic", "unscaledTime": true}

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/tween/EaseContent.h"

namespace eng {

class Renderer;

class GrowAndFade : public Component {
public:
    static void Describe(TypeBuilder<GrowAndFade>& t);

    Vec3 fromScale{0.1f, 0.1f, 0.1f};
    Vec3 toScale{1, 1, 1};
    float duration = 0.4f;  // seconds, game time unless unscaledTime
    float fromAlpha = 1;
    float toAlpha = 0;
    EaseType ease = EaseType::OutCubic;  // of the growth; the fade is linear
    bool unscaledTime = false;

    // 0 at activation, 1 when done.
    float Progress() const { return duration > 0 ? Clamp01(elapsed / duration) : 1.0f; }

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    void Apply(float t);

    Renderer* renderer = nullptr;
    float elapsed = 0;
};

}  // namespace eng
