/*
 * Turns a camera's settings into the matrices a renderer draws with, and empties or pre-sizes the
 * lists of a frame. View and Projection meet in ViewProjection, projection on the left. Limits are
 * applied at use, so the camera's own fields keep the values they were given.
 */
#include "platform/render/RenderFrame.h"

#include <algorithm>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

namespace eng {

float RenderCamera::Aspect() const {
    return static_cast<float>(std::max(viewportWidth, 1)) / static_cast<float>(std::max(viewportHeight, 1));
}

glm::mat4 RenderCamera::View() const {
    // The inverse of the camera's rigid transform, without a general inverse.
    glm::mat4 rotationOnly = TRS(Vec3::Zero(), rotation.Normalized(), Vec3::One());
    glm::mat4 view = glm::transpose(rotationOnly);
    // Rotating the negated position gives the translation column; its fourth part stays 1, as an
    // affine matrix needs.
    glm::vec4 t = view * glm::vec4(-position.x, -position.y, -position.z, 1.0f);
    view[3] = t;
    return view;
}

glm::mat4 RenderCamera::Projection() const {
    float fovY = std::clamp(verticalFov, 1.0f, 179.0f) * kDegToRad;
    float nearZ = std::max(nearClip, 1e-4f);
    // Keeps the depth range from collapsing: with near at 0.3, far is at least 0.3003.
    float farZ = std::max(farClip, nearZ * 1.001f);
    return glm::perspectiveLH_NO(fovY, Aspect(), nearZ, farZ);
}

void RenderFrame::Clear() {
    meshes.clear();
    bones.clear();
    particles.clear();
    lines.clear();
    images.clear();
    texts.clear();
}

void RenderFrame::Reserve(std::size_t meshCount, std::size_t particleCount, std::size_t lineCount,
                          std::size_t imageCount, std::size_t textCount, std::size_t boneCount) {
    meshes.reserve(meshCount);
    particles.reserve(particleCount);
    lines.reserve(lineCount);
    images.reserve(imageCount);
    texts.reserve(textCount);
    bones.reserve(boneCount);
}

}  // namespace eng
