/*
 * Checks the generated meshes and the library that hands out their ids. Each shape is described
 * once as a MeshCase, and the parameterised tests build it afresh through its function, then look
 * at attributes, bounds, winding and edges in turn. The winding and edge tests index positions and
 * normals without checking ranges, which the attribute test covers separately. The library tests
 * follow an id from registration through lookup to a reset, after which the same number can stand
 * for another mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "platform/render/MeshData.h"
#include "platform/render/MeshLibrary.h"

namespace eng {
namespace {

// One shape under test; the builder is kept as a function so that every test gets its own mesh.
struct MeshCase {
    const char* name;
    std::function<MeshData()> build;
    Vec3 boundsMin, boundsMax;
    bool closed;  // a solid: every edge is shared by exactly two triangles, in opposite directions
};

// GoogleTest finds this overload by argument lookup and prints the shape's name for the parameter
// in its output.
void PrintTo(const MeshCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshBuilders : public ::testing::TestWithParam<MeshCase> {};

// The size checks stop the test on failure, since the later loops mean little when the arrays
// disagree. Indices come in threes, one triangle each.
TEST_P(MeshBuilders, AttributesAreCompleteAndInRange) {
    MeshData mesh = GetParam().build();
    ASSERT_FALSE(mesh.positions.empty());
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    ASSERT_GT(mesh.TriangleCount(), 0u);
    for (std::uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size());
    for (const Vec3& n : mesh.normals) ASSERT_NEAR(n.Length(), 1.0f, 1e-4f);
    for (const Vec2f& uv : mesh.uvs) {
        ASSERT_GE(uv.x, 0.0f);
        ASSERT_LE(uv.x, 1.0f);
        ASSERT_GE(uv.y, 0.0f);
        ASSERT_LE(uv.y, 1.0f);
    }
}

// The bounds are compared per axis on both sides, so a shape of the right size but off centre
// fails too.
TEST_P(MeshBuilders, FollowsTheSizeConvention) {
    MeshData mesh = GetParam().build();
    Vec3 lo = mesh.BoundsMin(), hi = mesh.BoundsMax();
    const Vec3 wantLo = GetParam().boundsMin, wantHi = GetParam().boundsMax;
    EXPECT_NEAR(lo.x, wantLo.x, 1e-4f);
    EXPECT_NEAR(lo.y, wantLo.y, 1e-4f);
    EXPECT_NEAR(lo.z, wantLo.z, 1e-4f);
    EXPECT_NEAR(hi.x, wantHi.x, 1e-4f);
    EXPECT_NEAR(hi.y, wantHi.y, 1e-4f);
    EXPECT_NEAR(hi.z, wantHi.z, 1e-4f);
}

// The backend culls by winding, so a triangle wound against its normals would vanish.
TEST_P(MeshBuilders, EveryTriangleFacesAlongItsNormals) {
    MeshData mesh = GetParam().build();
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        std::uint32_t a = mesh.indices[3 * t], b = mesh.indices[3 * t + 1], c = mesh.indices[3 * t + 2];
        // The cross product's length is twice the triangle's area, and its direction follows the
        // order a, b, c; swapping two corners flips it.
        Vec3 face = Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        ASSERT_GT(face.Length(), 1e-7f) << "degenerate triangle " << t;
        // The sum is left unnormalised because only the sign of the dot product is used. Summing
        // all three corners lets smooth normals lean away from the flat face a little.
        Vec3 normal = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        ASSERT_GT(Dot(face, normal), 0.0f) << "triangle " << t << " is wound inward";
    }
}

// Open surfaces still must not fold over themselves; solids must also be watertight.
TEST_P(MeshBuilders, EdgesAreSharedConsistently) {
    MeshData mesh = GetParam().build();
    // Weld by position: seams and hard edges duplicate vertices on purpose.
    auto key = [&](std::uint32_t i) {
        // Positions are rounded to steps of 0.0001, so 0.5 becomes 5000. Rounding, unlike
        // truncation with a coarse float compare, gives an integer key that can be ordered in the
        // map, and tiny noise around zero lands on 0 from either side.
        const Vec3& p = mesh.positions[i];
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    using Key = decltype(key(0));
    std::map<std::pair<Key, Key>, int> directed;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        for (int e = 0; e < 3; ++e) {
            // The remainder closes the loop: corners 0 to 1, 1 to 2, then 2 back to 0.
            Key from = key(mesh.indices[3 * t + e]), to = key(mesh.indices[3 * t + (e + 1) % 3]);
            ++directed[{from, to}];
        }
    }
    for (const auto& [edge, count] : directed) {
        // Two neighbours wound alike cross their common edge in opposite directions. The same
        // direction twice means a flipped, doubled or folded triangle.
        ASSERT_EQ(count, 1) << "an edge used twice in the same direction";
        // An open surface has border edges with no partner, so the search for the reverse edge
        // applies to solids only.
        if (!GetParam().closed) continue;
        auto back = directed.find({edge.second, edge.first});
        ASSERT_TRUE(back != directed.end() && back->second == 1) << "an open edge";
    }
}

// Every shape here runs through all four parameterised tests. The last argument turns its name
// into the test's suffix, so names must be unique and made of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshBuilders,
    ::testing::Values(
        MeshCase{"Box", [] { return Meshes::Box(); }, {-.5f, -.5f, -.5f}, {.5f, .5f, .5f}, true},
        MeshCase{"Sphere", [] { return Meshes::Sphere(); }, {-.5f, -.5f, -.5f}, {.5f, .5f, .5f}, true},
        // An odd segment count: the widest point falls between vertices on one side.
        MeshCase{
            "CoarseSphere", [] { return Meshes::Sphere(4, 2); }, {-.5f, -.5f, -.5f}, {.5f, .5f, .5f}, true},
        MeshCase{"Capsule", [] { return Meshes::Capsule(); }, {-.5f, -1, -.5f}, {.5f, 1, .5f}, true},
        // Shorter than its diameter: grows to a sphere instead of folding inside out.
        MeshCase{"SquatCapsule",
                 [] { return Meshes::Capsule(8, 2, 0.2f, 0.5f); },
                 {-.5f, -.5f, -.5f},
                 {.5f, .5f, .5f},
                 true},
        MeshCase{"Cylinder", [] { return Meshes::Cylinder(); }, {-.5f, -1, -.5f}, {.5f, 1, .5f}, true},
        MeshCase{"Plane", [] { return Meshes::Plane(); }, {-5, 0, -5}, {5, 0, 5}, false},
        MeshCase{"Quad", [] { return Meshes::Quad(); }, {-.5f, -.5f, 0}, {.5f, .5f, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first normal is compared.
TEST(MeshBuilders, QuadFacesBackAndPlaneFacesUp) {
    EXPECT_EQ(Meshes::Quad().normals[0], Vec3::Back());
    EXPECT_EQ(Meshes::Plane().normals[0], Vec3::Up());
}

TEST(MeshLibrary, BuiltinsKeepTheIdsOfTheirKindAcrossResets) {
    MeshLibrary library;
    ASSERT_EQ(library.Count(), MeshLibrary::kBuiltinCount);
    MeshId capsule = 0;
    ASSERT_TRUE(library.Find("capsule", capsule));
    EXPECT_EQ(capsule, MeshLibrary::Id(MeshKind::Capsule));

    std::uint32_t before = library.Generation();
    // Registered meshes are numbered straight after the built-in ones, so the first gets
    // kBuiltinCount and the second the next number.
    MeshId desk = library.Register(Meshes::Box(), "desk");
    MeshId chair = library.Register(Meshes::Cylinder(6));
    EXPECT_EQ(desk, MeshLibrary::kBuiltinCount);
    EXPECT_EQ(chair, desk + 1);
    MeshId found = 0;
    ASSERT_TRUE(library.Find("desk", found));
    EXPECT_EQ(found, desk);
    EXPECT_FALSE(library.Find("", found)) << "unnamed meshes are not found by an empty name";

    library.ResetToBuiltins();
    // Ids alone cannot show that a reset happened: desk's number is given to a quad below. The
    // changed generation is what tells a holder that its ids may be stale.
    EXPECT_NE(library.Generation(), before);
    EXPECT_FALSE(library.Contains(desk));
    EXPECT_FALSE(library.Find("desk", found));
    EXPECT_EQ(library.Register(Meshes::Quad()), desk) << "ids are reused after a reset";
}

TEST(MeshLibrary, KindNames) {
    MeshKind kind{};
    ASSERT_TRUE(MeshLibrary::FindKind("cylinder", kind));
    EXPECT_EQ(kind, MeshKind::Cylinder);
    // Lookup is case-sensitive, and an unknown name returns false.
    EXPECT_FALSE(MeshLibrary::FindKind("Cylinder", kind));
    EXPECT_FALSE(MeshLibrary::FindKind("cone", kind));
}

}  // namespace
}  // namespace eng
