#pragma once
// Triangle meshes made in code. Sizes follow one convention so content can scale them: the box is a
// 1 m cube, the sphere 1 m across, the capsule and the cylinder 2 m tall and 1 m across (along y),
// the plane 10 x 10 m facing up, the quad 1 x 1 m facing back (-z, toward a camera looking forward).
// All are centred on the origin. Winding: for every triangle (a, b, c), Cross(b - a, c - a) points
// out of the surface, along its normals.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

struct Vec2f {
    float x = 0, y = 0;
};

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;           // unit length, one per position
    std::vector<Vec2f> uvs;              // 0..1, one per position
    std::vector<std::uint32_t> indices;  // three per triangle

    std::size_t TriangleCount() const { return indices.size() / 3; }
    // The smallest box around every position (both zero for an empty mesh).
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;
};

namespace Meshes {
MeshData Box();
// `segments` around the up axis (at least 3), `rings` from pole to pole (at least 2).
MeshData Sphere(int segments = 24, int rings = 16);
// Two half spheres joined by a tube; `height` is the full height, at least the diameter.
MeshData Capsule(int segments = 20, int rings = 8, float height = 2.0f, float radius = 0.5f);
MeshData Cylinder(int segments = 24);
// `cells` squares along each side (at least 1).
MeshData Plane(int cells = 10);
MeshData Quad();
}  // namespace Meshes

}  // namespace eng
