/*
 * Checks the camera's projection and the reuse of a frame's storage. The camera tests push world
 * points through the view-projection matrix and the perspective divide, then compare them with
 * where they should land on screen, where -1 to 1 spans the viewport. The frame test fills, clears
 * and refills the lists to see that no memory is given up.
 */
#include <gtest/gtest.h>

#include <glm/vec4.hpp>

#include "platform/render/RenderFrame.h"

namespace eng {
namespace {

// Normalised device coordinates of a world point.
glm::vec3 Ndc(const RenderCamera& camera, Vec3 p) {
    glm::vec4 clip = camera.ViewProjection() * glm::vec4(p.x, p.y, p.z, 1.0f);
    // Without the divide by w the result would still be in clip space and perspective would be
    // missing.
    return glm::vec3(clip) / clip.w;
}

TEST(RenderCamera, ProjectsTheWorldTheWayTheCameraFaces) {
    struct Case {
        const char* what;
        Quat rotation;
        Vec3 ahead, right, up;  // unit directions in the world for that rotation
    };
    const Case cases[] = {
        {"unrotated", Quat::Identity(), Vec3::Forward(), Vec3::Right(), Vec3::Up()},
        // A positive turn about up goes from forward toward right.
        {"turned right", Quat::AngleAxis(90, Vec3::Up()), Vec3::Right(), Vec3::Back(), Vec3::Up()},
        {"looking down", Quat::Euler(90, 0, 0), Vec3::Down(), Vec3::Right(), Vec3::Forward()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderCamera camera;
        camera.position = {1, 2, 3};
        camera.rotation = c.rotation;
        camera.viewportWidth = 540;
        camera.viewportHeight = 960;
        // The camera stands away from the origin, so an error in the translation also moves this
        // point off centre.
        glm::vec3 centre = Ndc(camera, camera.position + c.ahead * 10);
        EXPECT_NEAR(centre.x, 0, 1e-4);
        EXPECT_NEAR(centre.y, 0, 1e-4);
        EXPECT_GT(Ndc(camera, camera.position + c.ahead * 10 + c.right).x, 0.05f);
        EXPECT_GT(Ndc(camera, camera.position + c.ahead * 10 + c.up).y, 0.05f);
        // Depth runs from -1 at the near plane to 1 at the far plane, the OpenGL range.
        EXPECT_NEAR(Ndc(camera, camera.position + c.ahead * camera.nearClip).z, -1, 1e-3);
        EXPECT_NEAR(Ndc(camera, camera.position + c.ahead * camera.farClip).z, 1, 1e-3);
    }
}

TEST(RenderCamera, VerticalFovSpansTheViewportHeightWhateverTheAspect) {
    RenderCamera camera;
    camera.position = {};
    camera.verticalFov = 90;
    for (int width : {540, 1920}) {
        camera.viewportWidth = width;
        camera.viewportHeight = 960;
        // At 45 degrees above the axis a point sits on the top edge.
        EXPECT_NEAR(Ndc(camera, {0, 5, 5}).y, 1.0f, 1e-4);
        // The half width grows with the aspect: 540 by 960 gives 0.5625 and the right edge at x =
        // 2.8125, while 1920 by 960 gives 2 and x = 10.
        EXPECT_NEAR(Ndc(camera, {5 * camera.Aspect(), 0, 5}).x, 1.0f, 1e-4);
    }
}

TEST(RenderFrame, ClearKeepsCapacityAndTheCamera) {
    RenderFrame frame;
    frame.Reserve(300, 500, 16, 40, 12, 64);
    frame.camera.verticalFov = 42;
    frame.meshes.resize(200);
    frame.particles.resize(100);
    frame.texts.push_back({});
    // Taken before the clear, so that the refill to the reserved 300 can be shown to use the same
    // block.
    const auto* meshStorage = frame.meshes.data();
    frame.Clear();
    EXPECT_TRUE(frame.meshes.empty());
    EXPECT_TRUE(frame.particles.empty());
    EXPECT_TRUE(frame.texts.empty());
    EXPECT_GE(frame.meshes.capacity(), 300u);
    EXPECT_GE(frame.particles.capacity(), 500u);
    EXPECT_GE(frame.bones.capacity(), 64u);
    frame.meshes.resize(300);
    EXPECT_EQ(frame.meshes.data(), meshStorage) << "a refill within capacity reallocated";
    EXPECT_EQ(frame.camera.verticalFov, 42);
}

}  // namespace
}  // namespace eng
