#pragma once
// A hand-made frame of an office level: the demo program, the screenshot test and the renderer's
// benchmark draw it before any scene exists. Pure data; usable headless.

#include "platform/render/RenderFrame.h"

namespace eng {

struct SampleOfficeOptions {
    int deskRows = 6;  // desks on each side of the aisle
    int enemies = 2;   // mannequins facing the player
    int particles = 60;
    float time = 0;                 // seconds; moves the particles and the chair
    int width = 540, height = 960;  // the viewport in pixels
};

// Where the sample's things stand, for checks against the drawn picture.
struct SampleOfficeLayout {
    Vec3 floorSpot;   // a point of bare floor in view
    Vec3 enemyChest;  // the chest of the first enemy
    Color floorColor;
    Color enemyColor;
};

SampleOfficeLayout BuildSampleOffice(RenderFrame& frame, const SampleOfficeOptions& options);

}  // namespace eng
