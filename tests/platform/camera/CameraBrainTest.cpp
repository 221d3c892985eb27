// The main camera following virtual cameras: which one is live, blends between them, rig bodies,
// and the screen questions against hand-worked values.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraShake.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

namespace {

using eng::Vec3;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Screen::SetSize(1080, 1920); }
    void TearDown() override { eng::Screen::SetSize(1080, 1920); }

    // A static camera (no follow target) at `position`, looking along +z.
    eng::VirtualCamera& Camera(const char* name, Vec3 position, bool active = true) {
        eng::Object& o = world.CreateObject(name);
        o.SetActive(false);
        o.SetPosition(position);
        auto* cam = o.AddComponent<eng::VirtualCamera>();
        cam->body = eng::CameraBody::None;
        o.SetActive(active);
        return *cam;
    }
    eng::CameraBrain& Brain() { return eng::CameraBrain::Of(world); }

    eng::World world;
};

TEST_F(CameraTest, NewestActivatedIsLiveAndDeactivatingFallsBack) {
    auto& a = Camera("a", {0, 0, 0});
    auto& b = Camera("b", {1, 0, 0});
    auto& c = Camera("c", {2, 0, 0}, false);
    EXPECT_EQ(Brain().LiveCamera(), &b);

    c.GetObject().SetActive(true);
    EXPECT_EQ(Brain().LiveCamera(), &c);
    EXPECT_TRUE(c.IsLive());

    // Leaving a camera that is not live changes nothing.
    b.GetObject().SetActive(false);
    EXPECT_EQ(Brain().LiveCamera(), &c);
    // Leaving the live one hands over to the one activated before it that is still active.
    c.GetObject().SetActive(false);
    EXPECT_EQ(Brain().LiveCamera(), &a);
    // Reactivating an older camera makes it the newest.
    b.GetObject().SetActive(true);
    a.GetObject().SetActive(false);
    a.GetObject().SetActive(true);
    EXPECT_EQ(Brain().LiveCamera(), &a);
    b.GetObject().SetActive(false);
    a.GetObject().SetActive(false);
    EXPECT_EQ(Brain().LiveCamera(), nullptr);
}

TEST_F(CameraTest, BlendsOverTheAuthoredTimeWithTheEasing) {
    auto& a = Camera("a", {0, 0, 0});
    world.Frame(0.1f);
    ExpectNear(Brain().Position(), {0, 0, 0});  // the first camera is a cut

    auto& b = Camera("b", {10, 0, 0}, false);
    b.blendTime = 1.0f;
    b.blendEase = eng::EaseType::Linear;
    b.fieldOfView = 40.0f;
    b.GetObject().SetActive(true);
    world.Frame(0.5f);
    EXPECT_TRUE(Brain().IsBlending());
    ExpectNear(Brain().Position(), {5, 0, 0});
    EXPECT_NEAR(Brain().State().verticalFov, 50.0f, 1e-4f);
    world.Frame(0.5f);
    EXPECT_FALSE(Brain().IsBlending());
    ExpectNear(Brain().Position(), {10, 0, 0});

    // Back to `a` with the default blend and its easing (InOutQuad is 0.5 at the half).
    Brain().SetDefaultBlend(2.0f, eng::EaseType::InOutQuad);
    b.GetObject().SetActive(false);
    world.Frame(1.0f);
    ExpectNear(Brain().Position(), {5, 0, 0});
    world.Frame(0.5f);  // 0.75 through: InOutQuad gives 0.875
    ExpectNear(Brain().Position(), {10 - 8.75f, 0, 0});
    EXPECT_EQ(Brain().LiveCamera(), &a);
}

TEST_F(CameraTest, InterruptedBlendStartsFromThePictureOfTheMoment) {
    Camera("a", {0, 0, 0});
    world.Frame(0.1f);
    auto& b = Camera("b", {10, 0, 0}, false);
    b.blendTime = 1.0f;
    b.blendEase = eng::EaseType::Linear;
    b.GetObject().SetActive(true);
    world.Frame(0.5f);  // at x = 5
    auto& c = Camera("c", {5, 10, 0}, false);
    c.blendTime = 1.0f;
    c.blendEase = eng::EaseType::Linear;
    c.GetObject().SetActive(true);
    world.Frame(0.5f);
    ExpectNear(Brain().Position(), {5, 5, 0});
}

TEST_F(CameraTest, BodiesPlaceTheRigAroundItsTarget) {
    eng::Object& target = world.CreateObject("target");
    target.SetPosition({1, 0, 2});
    target.SetRotation(eng::Quat::AngleAxis(90, Vec3::Up()));  // facing +x
    auto& cam = Camera("cam", {0, 0, 0});
    cam.SetFollow(&target);
    cam.SetLookAt(&target);

    cam.body = eng::CameraBody::FixedOffset;
    cam.followOffset = {0, 2, -5};
    world.Frame(0.1f);
    ExpectNear(cam.GetObject().Position(), {1, 2, -3});

    cam.offsetSpace = eng::OffsetSpace::Target;  // behind a target facing +x is -x
    world.Frame(0.1f);
    ExpectNear(cam.GetObject().Position(), {-4, 2, 2});
    ExpectNear(cam.GetObject().Forward(), Vec3{5, -2, 0}.Normalized());

    // Orbit: heading 0 sits behind along -z; a bias of 90 swings to the left, looking along +x.
    cam.body = eng::CameraBody::Orbit;
    cam.orbitRadius = 4;
    cam.orbitHeight = 0;
    cam.SetHeadingBias(0);
    world.Frame(0.1f);
    ExpectNear(cam.GetObject().Position(), {1, 0, -2});
    cam.SetHeadingBias(90);
    world.Frame(0.1f);
    ExpectNear(cam.GetObject().Position(), {-3, 0, 2});
    ExpectNear(cam.GetObject().Forward(), {1, 0, 0});
    ExpectNear(Brain().Position(), {-3, 0, 2});
    // Measured from the target's heading (+x), a bias of 90 more puts the camera ahead of it on +z.
    cam.orbitFromTargetHeading = true;
    world.Frame(0.1f);
    ExpectNear(cam.GetObject().Position(), {1, 0, 6});
}

TEST_F(CameraTest, DampingEasesTowardTheGoalButActivationJumps) {
    eng::Object& target = world.CreateObject("target");
    auto& cam = Camera("cam", {0, 0, 0}, false);
    cam.SetFollow(&target);
    cam.body = eng::CameraBody::FixedOffset;
    cam.followOffset = {0, 0, -10};
    cam.positionDamping = 1.0f;
    cam.GetObject().SetActive(true);
    world.Frame(0.1f);
    ExpectNear(cam.GetObject().Position(), {0, 0, -10});
    target.SetPosition({10, 0, 0});
    world.Frame(1.0f);  // one time constant: 1 - 1/e of the way
    EXPECT_NEAR(cam.GetObject().Position().x, 10.0f * (1.0f - std::exp(-1.0f)), 1e-3f);
}

struct RayCase {
    Vec3 pixel;
    Vec3 direction;
};

TEST_F(CameraTest, ScreenPointRaysAndViewportPointsMatchThePinholeModel) {
    Camera("cam", {0, 0, 0});
    world.Frame(0.016f);
    const float t = std::tan(30.0f * eng::kDegToRad);  // 60 degrees vertical
    const float aspect = 1080.0f / 1920.0f;
    const RayCase cases[] = {
        {{540, 960, 0}, {0, 0, 1}},
        {{540, 1920, 0}, Vec3{0, t, 1}.Normalized()},
        {{0, 960, 0}, Vec3{-t * aspect, 0, 1}.Normalized()},
        {{1080, 0, 0}, Vec3{t * aspect, -t, 1}.Normalized()},
    };
    for (const RayCase& c : cases) {
        eng::Ray ray = Brain().ScreenPointToRay(c.pixel);
        ExpectNear(ray.origin, {0, 0, 0});
        ExpectNear(ray.direction, c.direction);
        // Back through the projection: a point along the ray lands on the pixel it came from.
        Vec3 v = Brain().WorldToViewportPoint(ray.GetPoint(7.0f));
        EXPECT_NEAR(v.x, c.pixel.x / 1080.0f, 1e-4f);
        EXPECT_NEAR(v.y, c.pixel.y / 1920.0f, 1e-4f);
    }
    ExpectNear(Brain().WorldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10});
    ExpectNear(Brain().WorldToViewportPoint({0, 10 * t, 10}), {0.5f, 1.0f, 10});
    ExpectNear(Brain().WorldToScreenPoint({10 * t * aspect, 0, 10}), {1080, 960, 10}, 1e-2f);
    // The aspect follows the screen.
    eng::Screen::SetSize(540, 540);
    ExpectNear(Brain().WorldToViewportPoint({10 * t, 0, 10}), {1.0f, 0.5f, 10});
}

TEST_F(CameraTest, TurnedCameraAndMatricesAgree) {
    auto& cam = Camera("cam", {1, 2, 3});
    cam.GetObject().SetRotation(eng::Quat::AngleAxis(90, Vec3::Up()));  // looking along +x
    world.Frame(0.016f);
    ExpectNear(Brain().ScreenPointToRay({540, 960, 0}).direction, {1, 0, 0});
    ExpectNear(Brain().WorldToViewportPoint({6, 2, 3}), {0.5f, 0.5f, 5});
    glm::vec4 clip = Brain().ProjectionMatrix() * Brain().ViewMatrix() * glm::vec4(6, 2, 3, 1);
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-5f);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-5f);
}

TEST_F(CameraTest, ShakeMovesThePictureAndTheMainCameraObject) {
    eng::Object& mainObject = world.CreateObject("Main Camera");
    auto* main = mainObject.AddComponent<eng::MainCamera>();
    Camera("cam", {0, 0, 0});
    world.Frame(0.016f);
    ExpectNear(mainObject.Position(), {0, 0, 0});
    world.GetService<eng::CameraShake>().AddImpulse(0.5f, 1.0f);
    world.Frame(0.016f);
    EXPECT_GT(Brain().Position().Length(), 1e-4f);
    ExpectNear(mainObject.Position(), Brain().Position());
    EXPECT_EQ(Brain().Main(), main);
}

}  // namespace
