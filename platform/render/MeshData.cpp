#include "platform/render/MeshData.h"

#include <algorithm>

namespace eng {

Vec3 MeshData::BoundsMin() const {
    if (positions.empty()) return {};
    Vec3 m = positions[0];
    for (const Vec3& p : positions) m = {std::min(m.x, p.x), std::min(m.y, p.y), std::min(m.z, p.z)};
    return m;
}

Vec3 MeshData::BoundsMax() const {
    if (positions.empty()) return {};
    Vec3 m = positions[0];
    for (const Vec3& p : positions) m = {std::max(m.x, p.x), std::max(m.y, p.y), std::max(m.z, p.z)};
    return m;
}

namespace {

std::uint32_t AddVertex(MeshData& mesh, Vec3 position, Vec3 normal, Vec2f uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal.Normalized());
    mesh.uvs.push_back(uv);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

// A triangle wound so that its face normal agrees with `outward`; the builders below pick corners
// in a natural order and let this fix the winding, which keeps every builder's culling right.
void AddTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 outward) {
    Vec3 pa = mesh.positions[a], pb = mesh.positions[b], pc = mesh.positions[c];
    if (Dot(Cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Quad a-b-c-d (in order around its edge) facing `outward`.
void AddQuad(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
             Vec3 outward) {
    AddTriangle(mesh, a, b, c, outward);
    AddTriangle(mesh, a, c, d, outward);
}

// Rings of a surface of revolution about y: each ring is (y, radius, normal's y and radial parts).
struct RingPoint {
    float y, radius, normalY, normalRadial, v;
};

void AddRevolved(MeshData& mesh, const std::vector<RingPoint>& profile, int segments) {
    std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
    int columns = segments + 1;  // the seam is doubled so its uvs can wrap
    for (const RingPoint& r : profile) {
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments;
            // u = 0.5 faces forward (+z) so pictures on the front of a sphere are centred.
            float angle = (u - 0.5f) * 2.0f * kPi;
            float sx = std::sin(angle), cz = std::cos(angle);
            AddVertex(mesh, {sx * r.radius, r.y, cz * r.radius},
                      {sx * r.normalRadial, r.normalY, cz * r.normalRadial}, {u, r.v});
        }
    }
    for (std::size_t ring = 0; ring + 1 < profile.size(); ++ring) {
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = first + static_cast<std::uint32_t>(ring * columns + s);
            std::uint32_t b = a + 1, c = a + 1 + columns, d = a + columns;
            Vec3 mid = (mesh.positions[a] + mesh.positions[c]) * 0.5f;
            Vec3 outward = (mesh.normals[a] + mesh.normals[b] + mesh.normals[c] + mesh.normals[d]);
            if (outward.SqrLength() < 1e-8f) outward = mid;
            // Rings of zero radius (poles) give degenerate quads; keep only real triangles.
            if (profile[ring].radius > 1e-6f) AddTriangle(mesh, a, b, c, outward);
            if (profile[ring + 1].radius > 1e-6f) AddTriangle(mesh, a, c, d, outward);
        }
    }
}

}  // namespace

namespace Meshes {

MeshData Box() {
    MeshData mesh;
    const Vec3 axes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            Vec3 n = axes[axis] * sign;
            Vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            Vec3 c = n * 0.5f;
            std::uint32_t a = AddVertex(mesh, c - u * 0.5f - v * 0.5f, n, {0, 0});
            std::uint32_t b = AddVertex(mesh, c + u * 0.5f - v * 0.5f, n, {1, 0});
            std::uint32_t d = AddVertex(mesh, c + u * 0.5f + v * 0.5f, n, {1, 1});
            std::uint32_t e = AddVertex(mesh, c - u * 0.5f + v * 0.5f, n, {0, 1});
            AddQuad(mesh, a, b, d, e, n);
        }
    }
    return mesh;
}

MeshData Sphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<RingPoint> profile;
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / rings;  // 0 at the top
        float polar = t * kPi;
        float ny = std::cos(polar), nr = std::sin(polar);
        profile.push_back({ny * 0.5f, nr * 0.5f, ny, nr, 1.0f - t});
    }
    MeshData mesh;
    AddRevolved(mesh, profile, segments);
    return mesh;
}

MeshData Capsule(int segments, int rings, float height, float radius) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    height = std::max(height, 2.0f * radius);
    float half = height * 0.5f - radius;  // centre of each cap
    std::vector<RingPoint> profile;
    auto add = [&](float ny, float nr, float centerY) {
        float y = centerY + ny * radius;
        profile.push_back({y, nr * radius, ny, nr, (y + height * 0.5f) / height});
    };
    for (int r = 0; r <= rings; ++r) {
        float polar = static_cast<float>(r) / rings * kPi * 0.5f;
        add(std::cos(polar), std::sin(polar), half);
    }
    // With no tube between the caps the equator ring is shared, not doubled into a flat band.
    for (int r = half > 1e-6f ? 0 : 1; r <= rings; ++r) {
        float polar = kPi * 0.5f + static_cast<float>(r) / rings * kPi * 0.5f;
        add(std::cos(polar), std::sin(polar), -half);
    }
    MeshData mesh;
    AddRevolved(mesh, profile, segments);
    return mesh;
}

MeshData Cylinder(int segments) {
    segments = std::max(segments, 3);
    MeshData mesh;
    AddRevolved(mesh, {{1.0f, 0.5f, 0, 1, 1}, {-1.0f, 0.5f, 0, 1, 0}}, segments);
    // Flat caps with their own normals so the edge stays sharp.
    for (float sign : {1.0f, -1.0f}) {
        Vec3 n{0, sign, 0};
        std::uint32_t centre = AddVertex(mesh, {0, sign, 0}, n, {0.5f, 0.5f});
        std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
        for (int s = 0; s < segments; ++s) {
            float angle = static_cast<float>(s) / segments * 2.0f * kPi;
            float sx = std::sin(angle), cz = std::cos(angle);
            AddVertex(mesh, {sx * 0.5f, sign, cz * 0.5f}, n, {0.5f + sx * 0.5f, 0.5f + cz * 0.5f});
        }
        for (int s = 0; s < segments; ++s)
            AddTriangle(mesh, centre, first + s, first + (s + 1) % segments, n);
    }
    return mesh;
}

MeshData Plane(int cells) {
    cells = std::max(cells, 1);
    MeshData mesh;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            float u = static_cast<float>(x) / cells, v = static_cast<float>(z) / cells;
            AddVertex(mesh, {(u - 0.5f) * 10.0f, 0, (v - 0.5f) * 10.0f}, Vec3::Up(), {u, v});
        }
    }
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            std::uint32_t a = static_cast<std::uint32_t>(z * (cells + 1) + x);
            AddQuad(mesh, a, a + 1, a + 2 + cells, a + 1 + cells, Vec3::Up());
        }
    }
    return mesh;
}

MeshData Quad() {
    MeshData mesh;
    Vec3 n = Vec3::Back();
    // Seen from the back side, +x is on the viewer's right, so u grows to the right.
    std::uint32_t a = AddVertex(mesh, {-0.5f, -0.5f, 0}, n, {0, 0});
    std::uint32_t b = AddVertex(mesh, {0.5f, -0.5f, 0}, n, {1, 0});
    std::uint32_t c = AddVertex(mesh, {0.5f, 0.5f, 0}, n, {1, 1});
    std::uint32_t d = AddVertex(mesh, {-0.5f, 0.5f, 0}, n, {0, 1});
    AddQuad(mesh, a, b, c, d, n);
    return mesh;
}

}  // namespace Meshes
}  // namespace eng
