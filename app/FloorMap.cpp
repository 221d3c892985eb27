/*
 * Draws one floor of the game as a top-down picture and saves it as a PNG. The content index is
 * loaded, then the floor's scene goes into a private World with hooks off, and the components
 * found there supply positions and boxes. World z runs along the picture's width and x along its
 * height; one FloorPlanFrame turns metres into pixels for everything drawn. The size has to be
 * settled first, including how many rows the legend needs, because the image is created at its
 * final size. Painting then goes from back to front: floor, walls, ride, groups, hazards, routes,
 * enemies, and the text last.
 */
#include "app/FloorMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyBehaviours.h"
#include "gameplay/combat/EnemyGroup.h"
#include "gameplay/combat/Explosive.h"
#include "gameplay/combat/Glass.h"
#include "gameplay/combat/Trigger.h"
#include "gameplay/level/LevelLayout.h"
#include "gameplay/player/Chair.h"
#include "gameplay/player/Followers.h"
#include "kit/SkinSetters.h"
#include "platform/canvas/TextMetrics.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace Tarvo {

namespace {

using eng::Object;
using eng::Point2;
using eng::Raster;
using eng::Rgba;
using eng::Vec3;
namespace Colour = FloorPlanColour;

// At this scale 100 m of floor takes 1200 pixels. The margin, title, row and text sizes below are
// in pixels already and do not follow it.
constexpr float kPixelsPerMetre = 12;
constexpr float kMargin = 24;
constexpr float kTitleHeight = 34;
constexpr float kLegendRowHeight = 24;
constexpr float kTextSize = 14;
// Comes to 6 pixels on the plan, the same radius as the legend's discs.
constexpr float kEnemyRadius = 0.5f;  // metres

// The box's outline on the floor (x, z), in plan pixels.
std::vector<Point2> Footprint(const eng::BoxCollider& box, const FloorPlanFrame& frame) {
    // The corners are worked out in the box's own space and then sent through the object's
    // transform, so a turned or scaled box keeps its true outline.
    const Object& o = box.GetObject();
    const Vec3 c = box.Center(), half = box.Size() * 0.5f;
    std::vector<Point2> points;
    // The corners go round the rectangle in order; swapping two neighbours would make the polygon
    // cross itself.
    for (Vec3 corner : {Vec3{-1, 0, -1}, Vec3{1, 0, -1}, Vec3{1, 0, 1}, Vec3{-1, 0, 1}})
        points.push_back(
            frame.ToPixel(o.TransformPoint({c.x + corner.x * half.x, c.y, c.z + corner.z * half.z})));
    return points;
}

// A line across the floor at the box, dashed, so that what lies under it still shows.
void DashedFootprint(Raster& image, const eng::BoxCollider& box, const FloorPlanFrame& frame, Rgba colour) {
    const Object& o = box.GetObject();
    const Vec3 c = box.Center(), half = box.Size() * 0.5f;
    const float dash = 0.6f;
    // Dashes run along the box's local x and span its full z depth, each followed by a gap of the
    // same length. With half.x = 0.8 they cover -0.8 to -0.2 and 0.4 to 0.8: the second would end
    // at 1.0 and is cut at the box's edge.
    for (float x = -half.x; x < half.x; x += 2 * dash) {
        const float x1 = std::min(half.x, x + dash);
        std::vector<Point2> points;
        for (Vec3 corner :
             {Vec3{x, 0, -half.z}, Vec3{x1, 0, -half.z}, Vec3{x1, 0, half.z}, Vec3{x, 0, half.z}})
            points.push_back(frame.ToPixel(o.TransformPoint({c.x + corner.x, c.y, c.z + corner.z})));
        image.FillPolygon(points, colour);
    }
}

// `size` is the reach from the centre on each axis, so 4 gives a cross 8 pixels wide.
void Cross(Raster& image, Point2 at, float size, Rgba colour) {
    image.Line({at.x - size, at.y - size}, {at.x + size, at.y + size}, 2, colour);
    image.Line({at.x - size, at.y + size}, {at.x + size, at.y - size}, 2, colour);
}

void DashedLine(Raster& image, Point2 from, Point2 to, float width, Rgba colour) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float dash = 6;
    // A length of 15 gives dashes from 0 to 6 and from 12 to 15. When both ends coincide the loop
    // does not run, so the divisions by `length` never see zero.
    for (float d = 0; d < length; d += 2 * dash) {
        const float e = std::min(length, d + dash);
        image.Line({from.x + dx * d / length, from.y + dy * d / length},
                   {from.x + dx * e / length, from.y + dy * e / length}, width, colour);
    }
}

struct EnemyLook {
    Rgba colour;
    const char* kind;
};

// The first match wins, so the order of the tests decides the colour of an enemy with several
// behaviours. Being armed changes the colour of a path follower, and otherwise counts only when no
// movement was found: an armed enemy on a chair is drawn as a chair rider.
EnemyLook LookOf(const Enemy& enemy) {
    const Object& o = enemy.GetObject();
    const bool armed = o.GetComponentInChildren<Enemy_ShootPlayer>(true) != nullptr;
    if (o.GetComponentInChildren<Enemy_FollowPath>(true))
        return armed ? EnemyLook{Colour::kArmedPathRunner, "armed, on a path"}
                     : EnemyLook{Colour::kPathRunner, "on a path"};
    if (o.GetComponentInChildren<Enemy_ChairMove>(true)) return {Colour::kChairRider, "on a chair"};
    if (o.GetComponentInChildren<Enemy_Dive>(true)) return {Colour::kDiver, "diver"};
    if (o.GetComponentInChildren<Enemy_MoveToPoint>(true)) return {Colour::kRunner, "runner"};
    if (armed) return {Colour::kShooter, "shooter"};
    return {Colour::kEnemy, "enemy"};
}

// Where the enemy goes once it notices the ride: a line to its point, or its path.
void DrawWhereItGoes(Raster& image, const Enemy& enemy, const FloorPlanFrame& frame, Rgba colour) {
    const Object& o = enemy.GetObject();
    const Point2 from = frame.ToPixel(o.Position());
    // Later finds overwrite earlier ones, which gives the same precedence as LookOf: chair over
    // dive over run. A behaviour whose endPoint is null also overwrites, and then no line is
    // drawn.
    const Object* to = nullptr;
    if (auto* m = o.GetComponentInChildren<Enemy_MoveToPoint>(true)) to = m->endPoint;
    if (auto* d = o.GetComponentInChildren<Enemy_Dive>(true)) to = d->endPoint;
    if (auto* c = o.GetComponentInChildren<Enemy_ChairMove>(true)) to = c->endPoint;
    if (to) {
        const Point2 end = frame.ToPixel(to->Position());
        DashedLine(image, from, end, 2, colour);
        Cross(image, end, 4, colour);
    }
    // Tested apart from the end point, so an enemy with both a point and a path gets both drawn.
    if (auto* f = o.GetComponentInChildren<Enemy_FollowPath>(true); f && f->path) {
        std::vector<Point2> nodes;
        // The path's children in order (its own list is filled by a hook, and hooks are off here).
        for (const Object* child : f->path->GetObject().Children())
            if (child->GetComponent<Brantik::PathNode>()) nodes.push_back(frame.ToPixel(child->Position()));
        // A looping path is closed by repeating its first node: A, B, C becomes A, B, C, A and
        // draws three segments. With two nodes the closing segment would just retrace the first.
        if (f->path->endOfPathInstruction == Brantik::EndOfPathInstruction::Loop && nodes.size() > 2)
            nodes.push_back(nodes.front());
        // Written as i + 1 < size because size - 1 would wrap round to a huge number for a path
        // without nodes.
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) image.Line(nodes[i], nodes[i + 1], 2, colour);
        for (const Point2& n : nodes) image.StrokeCircle(n.x, n.y, 4, 2, colour);
        // A thinner dashed line links the enemy's own position to the start of its path, which may
        // lie elsewhere.
        if (!nodes.empty()) DashedLine(image, from, nodes.front(), 1, colour);
    }
}

struct LegendEntry {
    Rgba colour;
    const char* label;
    enum Shape { Disc, Square, Diamond, Bar, Dashes, Ring } shape;
};

void DrawSwatch(Raster& image, float x, float y, const LegendEntry& e) {
    // `y` is the same value the label's text is drawn at, so the symbol's centre sits 5 pixels
    // above it. The widest shapes fill x to x + 16, which leaves a gap before the label at x + 22.
    const float cx = x + 8, cy = y - 5;
    switch (e.shape) {
        case LegendEntry::Disc:
            image.FillCircle(cx, cy, 6, e.colour);
            image.StrokeCircle(cx, cy, 6, 1, {0, 0, 0, 255});
            break;
        case LegendEntry::Square:
            image.FillRect(cx - 5, cy - 5, cx + 5, cy + 5, e.colour);
            break;
        case LegendEntry::Diamond:
            image.FillPolygon({{cx, cy - 7}, {cx + 7, cy}, {cx, cy + 7}, {cx - 7, cy}}, e.colour);
            break;
        case LegendEntry::Bar:
            image.FillRect(cx - 8, cy - 3, cx + 8, cy + 3, e.colour);
            break;
        case LegendEntry::Dashes:
            image.FillRect(cx - 8, cy - 2, cx - 2, cy + 2, e.colour);
            image.FillRect(cx + 2, cy - 2, cx + 8, cy + 2, e.colour);
            break;
        case LegendEntry::Ring:
            // Repeats in small how the plan marks a stop: the ride's line first, then a white disc
            // that hides the line, then the ring.
            image.Line({cx - 8, cy}, {cx + 8, cy}, 3, e.colour);
            image.FillCircle(cx, cy, 5, {255, 255, 255, 255});
            image.StrokeCircle(cx, cy, 5, 2, e.colour);
            break;
    }
}

const std::vector<LegendEntry>& Legend() {
    // Built on the first call and kept, so the reference handed out stays valid. The order here is
    // the order on the picture.
    static const std::vector<LegendEntry> entries = {
        {Colour::kShooter, "shooter", LegendEntry::Disc},
        {Colour::kRunner, "runner", LegendEntry::Disc},
        {Colour::kDiver, "diver", LegendEntry::Disc},
        {Colour::kChairRider, "on a chair", LegendEntry::Disc},
        {Colour::kPathRunner, "on a path", LegendEntry::Disc},
        {Colour::kArmedPathRunner, "armed, on a path", LegendEntry::Disc},
        {Colour::kBarrel, "barrel", LegendEntry::Diamond},
        {Colour::kExtinguisher, "extinguisher", LegendEntry::Square},
        {Colour::kGlass, "glass", LegendEntry::Bar},
        {Colour::kRide, "ride (o: a fight holds it)", LegendEntry::Ring},
        {Colour::kStartLine, "start line", LegendEntry::Bar},
        {Colour::kGroupTrigger, "group trigger", LegendEntry::Dashes},
        {Colour::kEndLine, "end line", LegendEntry::Bar},
        {Colour::kSecretary, "secretary", LegendEntry::Disc},
        {Colour::kWall, "wall", LegendEntry::Square},
        {Colour::kDesk, "desk", LegendEntry::Square},
    };
    return entries;
}

// How many legend rows the entries take across `width` pixels, drawing them when `image` is set.
int LayOutLegend(Raster* image, Raster& measure, float width, float top) {
    // Runs twice for one plan: first without an image to count rows, then with it to draw. Both
    // runs need the same width and a `measure` raster with the same font, or the rows drawn would
    // not match the height reserved for them.
    float x = kMargin;
    int rows = 1;
    for (const LegendEntry& e : Legend()) {
        // Measured by drawing outside the picture: the font's own advances.
        const float w = 22 + measure.Text(-10000, -10000, e.label, kTextSize, {0, 0, 0, 255}) + 18;
        // An entry that would cross the right margin starts a new row, unless it is already first
        // in its row: without the second test an entry wider than the picture would leave an empty
        // row before it.
        if (x + w > width - kMargin && x > kMargin) {
            x = kMargin;
            ++rows;
        }
        if (image) {
            // `rows` counts from 1, so the first row's text sits at top + 24 - 6 = top + 18.
            const float y = top + rows * kLegendRowHeight - 6;
            DrawSwatch(*image, x, y, e);
            image->Text(x + 22, y, e.label, kTextSize, {30, 30, 30, 255});
        }
        x += w;
    }
    return rows;
}

}  // namespace

// Returns nothing, with `error` set, when the floor is not in the scene list, its scene cannot be
// loaded, or it lacks a start or end line. The frame is returned with the image, so a caller can
// find the pixel of a world position.
std::optional<FloorPlan> DrawFloorPlan(eng::ContentLibrary& library, int floor, std::string& error) {
    const std::string scene = "SCN_Level_" + std::to_string(floor);
    const auto& list = library.SceneList();
    if (std::find(list.begin(), list.end(), scene) == list.end()) {
        // Counted for the message alone, going up from 1 until a name is absent: a list with
        // levels 1 to 3 gives 3.
        int floors = 0;
        while (std::find(list.begin(), list.end(), "SCN_Level_" + std::to_string(floors + 1)) != list.end())
            ++floors;
        error = "--map " + std::to_string(floor) + ": there is no floor " + std::to_string(floor) + " in " +
                library.Root().string() + " (its floors are 1 to " + std::to_string(floors) + ")";
        return std::nullopt;
    }
    // Owns the scene for the length of this call. The component pointers gathered below point into
    // it, so none of them may end up in the returned plan, which holds just the picture and the
    // frame.
    eng::World world;
    world.SetHooksEnabled(false);
    world.SetContent(&library);
    eng::LogCapture quiet;  // the scene's warnings belong to --check-content
    if (!library.LoadScene(world, scene)) {
        error = "--map " + std::to_string(floor) + ": the scene " + scene + " cannot be loaded" +
                (library.FatalError().empty() ? std::string() : " (" + library.FatalError() + ")");
        return std::nullopt;
    }
    std::vector<LevelStart*> starts;
    std::vector<LevelEnd*> ends;
    world.FindObjectsOfType(starts, true);
    world.FindObjectsOfType(ends, true);
    // The emptiness tests come before the element accesses. Past this point both triggers are
    // known to exist and are used without further checks; the secretary is optional and is tested
    // at each use.
    if (starts.empty() || ends.empty() || !starts[0]->StartTrigger() || !ends[0]->EndLevelTrigger()) {
        error = "--map " + std::to_string(floor) + ": " + scene + " has no start or end line to draw";
        return std::nullopt;
    }
    LevelEnd& end = *ends[0];
    const Object* floorRoot = starts[0]->GetObject().Parent();
    const Object* layout = floorRoot ? floorRoot->Find("Layout") : nullptr;

    std::vector<Chair*> chairs;
    world.FindObjectsOfType(chairs, true);
    // Enemies may sit on chairs too, so a chair with an Enemy above it is passed over. If several
    // remain the last one found is used; if none does, the ride is taken to start at the origin.
    const Chair* ride = nullptr;
    for (const Chair* c : chairs)
        if (!c->GetObject().GetComponentInParent<Enemy>()) ride = c;
    const Vec3 rideStart = ride ? ride->GetObject().Position() : Vec3{0, 0, 0};
    const float endZ = end.EndLevelTrigger()->GetObject().Position().z;
    const float lastZ = end.EndSecretary() ? end.EndSecretary()->GetObject().Position().z : endZ;

    // The plan's extent: across, the layout's walls; along, the run-up to the secretary.
    std::vector<eng::BoxCollider*> layoutBoxes;
    if (layout) layout->GetComponentsInChildren(layoutBoxes, true);
    // The starting width of 15 m is a minimum that holds even without a layout; boxes can widen
    // it, and the clamp below stops at 12 m on either side. The plan's band is therefore between
    // 180 and 288 pixels high.
    float xMin = -7.5f, xMax = 7.5f;
    for (const eng::BoxCollider* b : layoutBoxes) {
        const Object& o = b->GetObject();
        const Vec3 half = b->Size() * 0.5f * o.LossyScale().x;
        xMin = std::min(xMin, o.Position().x + b->Center().x - std::abs(half.x));
        xMax = std::max(xMax, o.Position().x + b->Center().x + std::abs(half.x));
    }
    xMin = std::max(xMin, -12.0f);
    xMax = std::min(xMax, 12.0f);
    FloorPlanFrame frame;
    frame.pixelsPerMetre = kPixelsPerMetre;
    // Leaves 4 m of room behind the ride's start, or behind z = 0 if the ride starts further on.
    frame.zMin = std::min(rideStart.z, 0.0f) - 4;
    frame.xMin = xMin;
    frame.left = kMargin;
    frame.top = kTitleHeight;
    const float zMax = lastZ + 6;
    // With zMin at -14 and the secretary at 94, zMax is 100: 114 m make 1368 pixels, plus two
    // margins of 24, so 1416.
    const float width = std::ceil(2 * kMargin + (zMax - frame.zMin) * kPixelsPerMetre);
    const float planBottom = frame.top + (xMax - xMin) * kPixelsPerMetre;

    // A one-pixel raster that exists to measure text: the legend's row count is needed for the
    // image's height, before there is an image to ask.
    Raster measure(1, 1, Colour::kOutside);
    measure.SetFont(eng::TextMetrics::FontFile());
    const int legendRows = LayOutLegend(nullptr, measure, width, planBottom + 8);
    // For a 15 m wide floor the band ends at 34 + 180 = 214; two legend rows then give 214 + 8 +
    // 48 + 12 = 282.
    const float height = std::ceil(planBottom + 8 + legendRows * kLegendRowHeight + 12);
    FloorPlan plan{Raster(static_cast<int>(width), static_cast<int>(height), Colour::kOutside), frame};
    Raster& image = plan.image;
    image.SetFont(eng::TextMetrics::FontFile());
    const float clipRight = width - kMargin;

    // Floor, walls, desks: the layout's solid boxes; the widest flat one is the floor.
    const eng::BoxCollider* ground = nullptr;
    // The floor is picked in a pass of its own because it has to be painted before the boxes
    // standing on it. Trigger boxes are left out, as they are not solid. If no box is thin enough,
    // the background colour stays.
    for (const eng::BoxCollider* b : layoutBoxes)
        if (!b->IsTrigger() && b->Size().y < 0.5f &&
            (!ground || b->Size().x * b->Size().z > ground->Size().x * ground->Size().z))
            ground = b;
    if (ground) image.FillPolygon(Footprint(*ground, frame), Colour::kFloor);
    for (const eng::BoxCollider* b : layoutBoxes) {
        // Painting the floor again here would cover it in the wall colour.
        if (b == ground || b->IsTrigger()) continue;
        const bool desk = b->GetObject().GetComponentInParent<LDModule>() != nullptr;
        image.FillPolygon(Footprint(*b, frame), desk ? Colour::kDesk : Colour::kWall);
    }
    // Beyond the finish the floor goes on; the plan stops there.
    image.FillRect(clipRight, frame.top - 1, width, planBottom + 1, Colour::kOutside);

    // The ride: the run-up (dashed) to the start line, then the ride to the end line.
    const float rideX = rideStart.x;
    const float startZ = starts[0]->StartTrigger()->GetObject().Position().z;
    // Both parts keep the x of the ride's start, so the ride is drawn as one straight line
    // whatever happens beside it.
    DashedLine(image, frame.ToPixel(rideStart), frame.ToPixel({rideX, 0, startZ}), 3, Colour::kRide);
    image.Line(frame.ToPixel({rideX, 0, startZ}), frame.ToPixel({rideX, 0, endZ}), 3, Colour::kRide);

    // A trigger without a box collider is skipped quietly; its position has still set where the
    // ride's line changes.
    if (auto* box = starts[0]->StartTrigger()->GetObject().GetComponent<eng::BoxCollider>())
        image.FillPolygon(Footprint(*box, frame), Colour::kStartLine);
    if (auto* box = end.EndLevelTrigger()->GetObject().GetComponent<eng::BoxCollider>())
        image.FillPolygon(Footprint(*box, frame), Colour::kEndLine);

    // Groups in ride order: trigger, label, where the fight holds the ride.
    std::vector<EnemyGroup*> groups;
    world.FindObjectsOfType(groups, true);
    // Sorting along z makes the numbers follow the ride and is needed for the naming below, which
    // compares a group with the one just before it.
    std::sort(groups.begin(), groups.end(), [](const EnemyGroup* a, const EnemyGroup* b) {
        return a->GetObject().Position().z < b->GetObject().Position().z;
    });
    // Alternatives of one spot (EnableRandomEnemyGroup) share a number: G3a, G3b.
    int number = 0;
    const Object* lastChoice = nullptr;
    char letter = 'a';
    float labelsEnd = 0;  // where the last label ends, so that close ones do not run together
    for (const EnemyGroup* g : groups) {
        const Object* parent = g->GetObject().Parent();
        const Object* choice = parent && parent->GetComponent<EnableRandomEnemyGroup>() ? parent : nullptr;
        std::string name;
        // A plain group, two alternatives of one spot and another plain group come out as G1, G2a,
        // G2b and G3. The letter is raised before use because 'a' went to the first alternative.
        // Testing `choice` as well keeps two plain neighbours, both null, from sharing a number.
        if (choice && choice == lastChoice) {
            name = "G" + std::to_string(number) + ++letter;
        } else {
            ++number;
            letter = 'a';
            name = "G" + std::to_string(number) + (choice ? "a" : "");
        }
        lastChoice = choice;
        if (g->EnterTriggger())
            if (auto* box = g->EnterTriggger()->GetObject().GetComponent<eng::BoxCollider>())
                DashedFootprint(image, *box, frame, Colour::kGroupTrigger);
        const Point2 label = frame.ToPixel({xMin, 0, g->GetObject().Position().z});
        // With group positions at pixels 100 and 110 and names 20 wide, the first label covers 94
        // to 114 and the second moves from 104 to 120.
        const float labelX = std::max(label.x - 6, labelsEnd + 6);
        labelsEnd = labelX + image.Text(labelX, frame.top - 6, name, kTextSize, Colour::kGroupTrigger);
        if (g->Endpoint()) {
            // The stop takes its z from the end point but its x from the ride, so the ring always
            // sits on the ride's line.
            const Point2 stop = frame.ToPixel({rideX, 0, g->Endpoint()->Position().z});
            image.FillCircle(stop.x, stop.y, 6, {255, 255, 255, 255});
            image.StrokeCircle(stop.x, stop.y, 6, 2.5f, Colour::kRide);
        }
    }

    // Hazards under the enemies.
    std::vector<Glass*> panes;
    world.FindObjectsOfType(panes, true);
    for (const Glass* pane : panes) {
        // The trigger's object is preferred for the box; the pane's own serves when no trigger is
        // set.
        const Object* holder = pane->trigger ? &pane->trigger->GetObject() : &pane->GetObject();
        if (auto* box = holder->GetComponent<eng::BoxCollider>()) {
            std::vector<Point2> points = Footprint(*box, frame);
            // At least three pixels thick, so a thin pane still shows.
            float zLo = points[0].x, zHi = points[0].x;
            for (const Point2& p : points) {
                zLo = std::min(zLo, p.x);
                zHi = std::max(zHi, p.x);
            }
            // zLo and zHi are pixel positions along the width, where z runs. A pane 0.1 m thick
            // spans 1.2 pixels, say 100 to 101.2; its middle is 100.6, so the sides move out to
            // 98.6 and 102.6.
            if (zHi - zLo < 4) {
                const float mid = (zLo + zHi) / 2;
                for (Point2& p : points) p.x = p.x < mid ? mid - 2 : mid + 2;
            }
            image.FillPolygon(points, Colour::kGlass);
        }
    }
    std::vector<Explosive*> explosives;
    world.FindObjectsOfType(explosives, true);
    for (const Explosive* e : explosives) {
        const Point2 at = frame.ToPixel(e->GetObject().Position());
        const float r = 0.45f * kPixelsPerMetre;
        // The more specific type is told apart at run time; any other explosive is drawn as a
        // barrel. With r at 5.4 pixels, the square is drawn a little smaller than the diamond's
        // full reach.
        if (dynamic_cast<const Extinguisher*>(e))
            image.FillRect(at.x - r * 0.7f, at.y - r * 0.7f, at.x + r * 0.7f, at.y + r * 0.7f,
                           Colour::kExtinguisher);
        else
            image.FillPolygon({{at.x, at.y - r}, {at.x + r, at.y}, {at.x, at.y + r}, {at.x - r, at.y}},
                              Colour::kBarrel);
    }

    // Enemies: where each goes first, then the enemy itself.
    std::vector<Enemy*> enemies;
    world.FindObjectsOfType(enemies, true);
    // The routes get a full pass before the first disc, so no enemy is crossed by the route of
    // another.
    for (const Enemy* e : enemies) DrawWhereItGoes(image, *e, frame, LookOf(*e).colour);
    for (const Enemy* e : enemies) {
        const Point2 at = frame.ToPixel(e->GetObject().Position());
        image.FillCircle(at.x, at.y, kEnemyRadius * kPixelsPerMetre, LookOf(*e).colour);
        image.StrokeCircle(at.x, at.y, kEnemyRadius * kPixelsPerMetre, 1.2f, {0, 0, 0, 255});
    }
    if (end.EndSecretary()) {
        const Point2 at = frame.ToPixel(end.EndSecretary()->GetObject().Position());
        image.FillCircle(at.x, at.y, kEnemyRadius * kPixelsPerMetre, Colour::kSecretary);
        image.StrokeCircle(at.x, at.y, kEnemyRadius * kPixelsPerMetre, 1.2f, {0, 0, 0, 255});
    }

    // Title and legend.
    std::vector<SkinSetter*> looks;
    world.FindObjectsOfType(looks, true);
    std::string title = "Floor " + std::to_string(floor);
    if (!looks.empty()) title += "  -  skin " + std::to_string(looks[0]->skin);
    // Both numbers count what the scene holds: alternatives such as G2a and G2b add two groups,
    // with the enemies of both. The end line is rounded, so 93.6 reads as 94 m.
    title += "  -  " + std::to_string(groups.size()) + " groups, " + std::to_string(enemies.size()) +
             " enemies, end line at " + std::to_string(static_cast<int>(std::lround(endZ))) + " m";
    image.Text(kMargin, 16, title, 16, {20, 20, 20, 255});
    // Same width and top as in the measuring run, so the rows fall within the height reserved for
    // them.
    LayOutLegend(&image, measure, width, planBottom + 8);
    return plan;
}

// Returns 0 once the file is written and 2 for a failure at any stage, with `error` saying which.
int RunFloorMap(const std::string& contentFolder, int floor, const std::string& file, std::string& error) {
    eng::ContentLibrary library(contentFolder);
    if (!library.LoadIndex(error)) return 2;
    // The scene's own log lines (and warnings: --check-content reports those) would bury the result.
    eng::Log::SetEchoToStderr(false);
    auto plan = DrawFloorPlan(library, floor, error);
    // Switched back on before the result is looked at, so the early return below does not leave
    // logging silent for the rest of the process.
    eng::Log::SetEchoToStderr(true);
    if (!plan) return 2;
    std::string writeError;
    if (!plan->image.SavePng(file, writeError)) {
        error = "--map: " + writeError;
        return 2;
    }
    return 0;
}

}  // namespace Tarvo
