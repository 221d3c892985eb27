#pragma once
// `tarvo --map N FILE.png`: a top-down plan of floor N for designers, drawn from the level scene as
// the game loads it (with its hooks off, as the content check loads it; no window): floor, walls and
// desks, the start and end lines and the finish, each group's trigger and where its fight stops the
// ride, enemies by kind with where each goes (point, dive, chair ride, path), barrels, extinguishers
// and glass, and the ride's line; a legend under it. The floor runs left to right (world z), the
// ride's left side at the top.

#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/image/Raster.h"

namespace eng {
class ContentLibrary;
}

namespace Tarvo {

// The colours the plan draws each thing in (the legend shows them).
namespace FloorPlanColour {
constexpr eng::Rgba kOutside{255, 255, 255, 255};
constexpr eng::Rgba kFloor{236, 232, 224, 255};
constexpr eng::Rgba kWall{80, 80, 90, 255};
constexpr eng::Rgba kDesk{190, 160, 120, 255};
constexpr eng::Rgba kRide{30, 100, 230, 255};
constexpr eng::Rgba kStartLine{0, 170, 70, 255};
constexpr eng::Rgba kEndLine{0, 0, 0, 255};
constexpr eng::Rgba kSecretary{230, 0, 200, 255};
constexpr eng::Rgba kGroupTrigger{255, 150, 0, 255};
constexpr eng::Rgba kShooter{220, 30, 30, 255};
constexpr eng::Rgba kArmedPathRunner{120, 0, 40, 255};
constexpr eng::Rgba kRunner{0, 150, 150, 255};
constexpr eng::Rgba kDiver{130, 60, 200, 255};
constexpr eng::Rgba kChairRider{240, 210, 0, 255};
constexpr eng::Rgba kPathRunner{240, 110, 180, 255};
constexpr eng::Rgba kEnemy{110, 110, 110, 255};  // an enemy with none of the behaviours above
constexpr eng::Rgba kBarrel{140, 80, 20, 255};
constexpr eng::Rgba kExtinguisher{255, 90, 90, 255};
constexpr eng::Rgba kGlass{60, 190, 255, 255};
}  // namespace FloorPlanColour

// Where a world point lands on the plan: z to the right, x downwards (the ride's left at the top).
struct FloorPlanFrame {
    float zMin = 0, xMin = 0;
    float pixelsPerMetre = 12;
    float left = 0, top = 0;  // pixels of the plan's corner (zMin, xMin)
    eng::Point2 ToPixel(eng::Vec3 world) const {
        return {left + (world.z - zMin) * pixelsPerMetre, top + (world.x - xMin) * pixelsPerMetre};
    }
};

struct FloorPlan {
    eng::Raster image;
    FloorPlanFrame frame;
};

// The plan of floor `floor` (its scene "SCN_Level_" + floor) of a library whose index is loaded.
// Nothing, with `error` naming the floor and what is wrong, when the floor is not in the content.
std::optional<FloorPlan> DrawFloorPlan(eng::ContentLibrary& library, int floor, std::string& error);

// The command: 0 when the picture is written; 2 with `error` set (no such floor, the content
// cannot load, the file cannot be written).
int RunFloorMap(const std::string& contentFolder, int floor, const std::string& file, std::string& error);

}  // namespace Tarvo
