#include "platform/fx/GrowAndFade.h"

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/graphics/Renderer.h"

namespace eng {

void GrowAndFade::Describe(TypeBuilder<GrowAndFade>& t) {
    t.Field("fromScale", &GrowAndFade::fromScale)
        .Field("toScale", &GrowAndFade::toScale)
        .Field("duration", &GrowAndFade::duration)
        .Field("fromAlpha", &GrowAndFade::fromAlpha)
        .Field("toAlpha", &GrowAndFade::toAlpha)
        .Field("ease", &GrowAndFade::ease)
        .Field("unscaledTime", &GrowAndFade::unscaledTime);
}

void GrowAndFade::OnCreate() {
    // Fades through the renderer's own alpha: the shared material stays as it is, and nothing is
    // copied in the middle of a fight.
    renderer = GetObject().GetComponent<Renderer>();
}

void GrowAndFade::OnEnable() {
    elapsed = 0;
    Apply(0);
}

void GrowAndFade::OnUpdate() {
    elapsed += unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    float t = Progress();
    Apply(t);
    if (t >= 1.0f) GetObject().SetActive(false);
}

void GrowAndFade::Apply(float t) {
    GetObject().SetLocalScale(Lerp(fromScale, toScale, Ease(ease, t)));
    if (renderer) renderer->alpha = Lerp(fromAlpha, toAlpha, t);
}

}  // namespace eng
