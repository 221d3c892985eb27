#pragma once
// Draws the particles of the ParticleSystem on the same object onto the canvas instead of the
// world: a burst beside a label of the display. The system simulates as usual; positions are read
// as canvas units about the centre of the object's rectangle (x right, y up), sizes as canvas units
// across, so content writes speeds in canvas units per second.
//
//   {"type": "UIParticles", "particles": "#burst", "picture": "icon:dot"}

#include <string>

#include "platform/canvas/Graphic.h"

namespace eng {

class ParticleSystemComponent;

class UIParticles : public Graphic {
public:
    static void Describe(TypeBuilder<UIParticles>& t);

    ParticleSystemComponent* particles = nullptr;  // none: the one on this object
    std::string picture = "icon:dot";

    void OnCreate() override;
    void OnEnable() override;
    void Draw(RenderFrame& frame, const CanvasService::Node& node, std::uint32_t order) override;

private:
    Picture resolved = Picture::Dot;
};

}  // namespace eng
