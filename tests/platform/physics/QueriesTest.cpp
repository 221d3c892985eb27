/*
 * Builds small scenes out of colliders and asks the physics queries about them, comparing the
 * answers with distances worked out by hand. The ray cases share one scene of wall, trigger zone
 * and ball laid out along x, while the other tests make their own objects. Queries run directly
 * after the colliders are made, with no step between, so new colliders must be visible at once.
 * Only the moving crate is stepped first. Result variables are reused from one query to the next,
 * so each check reads them before the following call.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// Ray casts along +x from the origin against a box whose near face is at x = 5, a trigger box at
// x = 3 and a sphere at x = 9 on another layer.
class RaycastTest : public PhysicsTest {
protected:
    // Near surfaces lie at half a size before each centre: zone 3.5 - 0.5 = 3, wall 5.5 - 0.5 = 5,
    // ball 9 - 1 = 8. The distances expected below all come from these three numbers.
    void SetUp() override {
        eng::Object& wall = Make("wall", {5.5f, 0, 0}, 0, false);
        Box(wall, {1, 4, 4});
        eng::Object& zone = Make("zone", {3.5f, 0, 0}, 0, false);
        Box(zone, {1, 4, 4}, true);
        eng::Object& ball = Make("ball", {9, 0, 0}, 12, false);
        Sphere(ball, 1.0f);
    }
};

// A hit at exactly the maximum counts, and a collider that contains the origin is passed over:
// from x = 5.5, inside the wall, the first hit is the ball at 8 - 5.5 = 2.5.
TEST_F(RaycastTest, FirstHitWithinMaximumAgainstLayersAndTriggerSetting) {
    struct Case {
        const char* name;
        Vec3 origin;
        float maxDistance;
        eng::LayerMask mask;
        bool triggers;
        const char* hit;  // null: no hit
        float distance;
    };
    const eng::LayerMask all = eng::Physics::kAllLayers;
    const Case cases[] = {
        {"exactly at the maximum", {0, 0, 0}, 5.0f, all, false, "wall", 5.0f},
        {"just short of the face", {0, 0, 0}, 4.99f, all, false, nullptr, 0},
        {"trigger counted", {0, 0, 0}, 5.0f, all, true, "zone", 3.0f},
        {"trigger at exactly the maximum", {0, 0, 0}, 3.0f, all, true, "zone", 3.0f},
        {"wall's layer masked out", {0, 0, 0}, 20.0f, {1u << 12}, false, "ball", 8.0f},
        {"no layer in the mask", {0, 0, 0}, 20.0f, {1u << 3}, false, nullptr, 0},
        {"starting inside the wall", {5.5f, 0, 0}, 20.0f, all, false, "ball", 2.5f},
        {"sphere at exactly the maximum", {5.5f, 0, 0}, 2.5f, all, false, "ball", 2.5f},
        {"sphere just beyond", {5.5f, 0, 0}, 2.49f, all, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is static on Physics rather than an argument of the cast, so every case sets
        // it before its ray.
        eng::Physics::SetQueriesHitTriggers(c.triggers);
        eng::RaycastHit hit;
        // The direction has length 2 on purpose: the maximum and the reported distance must still
        // be in world units, so the wall is hit at 5, not 2.5.
        bool found = eng::Physics::Raycast(c.origin, {2, 0, 0}, c.maxDistance, c.mask, hit);
        ASSERT_EQ(found, c.hit != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.GetObject()->Name(), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // Adding the distance to x alone is enough because the ray runs along +x.
        EXPECT_NEAR(hit.point.x, c.origin.x + c.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    }
}

// The zone is made after the wall yet must come first, so the order is by distance and not by
// creation.
TEST_F(RaycastTest, RaycastAllListsEveryHitNearestFirst) {
    eng::Physics::SetQueriesHitTriggers(true);
    std::vector<eng::RaycastHit> hits;
    ASSERT_EQ(eng::Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100.0f, eng::Physics::kAllLayers, hits), 3);
    EXPECT_EQ(hits[0].GetObject()->Name(), "zone");
    EXPECT_EQ(hits[1].GetObject()->Name(), "wall");
    EXPECT_EQ(hits[2].GetObject()->Name(), "ball");
    EXPECT_NEAR(hits[2].distance, 8.0f, 1e-4f);
}

// A ray sees a body where the last step left it, and a capsule lying along z at its true surface.
TEST_F(PhysicsTest, RaysSeeMovedBodiesAndCapsuleSurfaces) {
    eng::Object& crate = Make("crate", {0, 0, 0}, 0, false);
    Box(crate, {1, 1, 1});
    eng::RigidBody& body = Body(crate, false, false);
    body.SetVelocity({0, 0, 10});
    Step(10);  // 2 units along z
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast({0, 5, 2}, {0, -1, 0}, 10, eng::Physics::kAllLayers, hit));
    // The crate has moved to z = 2 with gravity off, so its top is still at y = 0.5 and the ray
    // from y = 5 travels 4.5.
    EXPECT_EQ(hit.collider->AttachedBody(), &body);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    eng::Object& pipe = Make("pipe", {10, 0, 0}, 0, false);
    auto& cap = Capsule(pipe, 0.5f, 3.0f);
    cap.SetAxis(eng::CapsuleAxis::Z);
    ASSERT_TRUE(eng::Physics::Raycast({10, 0, -5}, {0, 0, 1}, 10, eng::Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);  // the cap's tip at z = -1.5
    // Height includes both caps: 3 long with radius 0.5 leaves a straight part from z = -1 to 1,
    // so z = 0.8 meets the side and not a cap.
    ASSERT_TRUE(eng::Physics::Raycast({10, 5, 0.8f}, {0, -1, 0}, 10, eng::Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);  // the side
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, OverlapSphereFindsTouchingCollidersOnTheMask) {
    eng::Object& a = Make("a", {0, 0, 0}, 0, false);
    Box(a, {1, 1, 1});
    eng::Object& b = Make("b", {1.6f, 0, 0}, 7, false);
    Sphere(b, 0.5f);
    eng::Object& far = Make("far", {3, 0, 0}, 0, false);
    Sphere(far, 0.5f);
    std::vector<eng::Collider*> found;
    // The query spans x = 0.49 to 1.11, just past the box's face at 0.5 and the sphere's edge at
    // 1.1. The far sphere begins at 2.5. With radius 0.2 the span is 0.6 to 1.0 and falls in the
    // gap.
    EXPECT_EQ(eng::Physics::OverlapSphere({0.8f, 0, 0}, 0.31f, eng::Physics::kAllLayers, found), 2);
    EXPECT_EQ(eng::Physics::OverlapSphere({0.8f, 0, 0}, 0.31f, {1u << 7}, found), 1);
    EXPECT_EQ(&found[0]->GetObject(), &b);
    EXPECT_EQ(eng::Physics::OverlapSphere({0.8f, 0, 0}, 0.2f, eng::Physics::kAllLayers, found), 0);
}

// Bounds and closest points follow the object's rotation and scale.
TEST_F(PhysicsTest, BoundsAndClosestPointsFollowRotationAndScale) {
    eng::Object& o = Make("slab", {1, 2, 3}, 0, false);
    o.SetRotation(eng::Quat::Euler(0, 90, 0));
    o.SetLocalScale({2, 1, 1});
    auto& box = Box(o, {1, 1, 4});
    box.SetCenter({0, 0, 1});
    // Local z (length 4, centre offset 1) turns onto world x; local x (scaled to 2) onto world -z.
    eng::Bounds b = box.Bounds();
    EXPECT_NEAR(b.center.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-4f);
    // The box ends at x = 2 + 2 = 4, and y and z already lie within it, so only x is pulled in.
    Vec3 p = box.ClosestPoint({10, 2, 3});
    EXPECT_NEAR(p.x, 4.0f, 1e-4f);
    EXPECT_NEAR(p.z, 3.0f, 1e-4f);
    Vec3 inside{2, 2, 3};
    // Exact equality: a point inside comes back unchanged instead of being pushed out to the
    // surface.
    EXPECT_EQ(box.ClosestPoint(inside), inside);
    // Asked of the bounds, not the collider; each axis is clamped on its own, to minimum x,
    // maximum y and minimum z.
    Vec3 corner = b.ClosestPoint({0, 10, 0});
    EXPECT_NEAR(corner.x, 0.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 2.5f, 1e-4f);
    EXPECT_NEAR(corner.z, 2.0f, 1e-4f);

    eng::Object& c = Make("capsule", {0, 0, 0}, 0, false);
    c.SetLocalScale({2, 1, 2});
    auto& cap = Capsule(c, 0.25f, 1.8f, {0, 0.9f, 0});
    eng::Bounds cb = cap.Bounds();
    EXPECT_NEAR(cb.extents.x, 0.5f, 1e-4f);  // radius scaled by the larger cross axis
    EXPECT_NEAR(cb.Min().y, 0.0f, 1e-4f);
    EXPECT_NEAR(cb.Max().y, 1.8f, 1e-4f);
    Vec3 q = cap.ClosestPoint({0, 5, 0});
    EXPECT_NEAR(q.y, 1.8f, 1e-4f);
}

}  // namespace
}  // namespace physics_test
