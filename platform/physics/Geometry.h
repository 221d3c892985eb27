#pragma once
// Internal: exact shape geometry in world space for bounds, closest points and ray casts. Queries use
// it instead of Bullet's iterative casts so that a hit at exactly the maximum distance is kept.

#include "platform/physics/Physics.h"

namespace eng {

struct WorldShape {
    Collider::Kind kind = Collider::Kind::Box;
    Vec3 center;
    Quat rotation;
    Vec3 halfExtents;       // box
    float radius = 0;       // sphere, capsule
    float halfSegment = 0;  // capsule: half the distance between the cap centres
    Vec3 axis{0, 1, 0};     // capsule axis in world space (unit)

    Vec3 SegmentA() const { return center - axis * halfSegment; }
    Vec3 SegmentB() const { return center + axis * halfSegment; }
};

// The collider's shape with its object's pose and scale applied.
WorldShape ShapeOf(const Collider& c);
Bounds BoundsOf(const WorldShape& s);
Vec3 ClosestPointOn(const WorldShape& s, Vec3 p);
// First entry of the ray (unit `dir`) into the shape at 0 <= t <= maxT; false when the origin is inside.
bool RayShape(const WorldShape& s, Vec3 origin, Vec3 dir, float maxT, float& t, Vec3& normal);

}  // namespace eng
