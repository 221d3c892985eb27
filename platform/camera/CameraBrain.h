#pragma once
// The main camera. CameraBrain (a per-world service) follows the live virtual camera, blends over
// an authored time with an easing when the live camera changes, adds the CameraShake offset, and
// answers the screen questions: rays through pixels, world points to viewport coordinates, view
// and projection matrices. MainCamera (a component of the game scene) carries the settings and is
// the main camera's object: the brain writes the final position and rotation into it.
//
// Update order: SystemPhase::LateSystems, after every OnAfterUpdate hook, so rigs see this frame's
// targets and heading biases. Everything the brain answers holds the state of the last update.
// Blends and damping run on real time unless MainCamera::ignoreTimeScale is false, so slow motion
// does not stretch a camera move.
//
// Screen points are in pixels with the origin at the bottom left (as Input gives them), over
// Screen::Width() x Screen::Height(); the aspect comes from the screen too.

#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/camera/Ray.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/render/RenderFrame.h"
#include "platform/tween/Easing.h"

namespace eng {

class CameraShake;

class MainCamera : public Component {
public:
    static void Describe(TypeBuilder<MainCamera>& t);

    float defaultBlendTime = 1.0f;  // seconds; 0 cuts
    EaseType defaultBlendEase = EaseType::InOutCubic;
    float fieldOfView = 60.0f;  // used while no virtual camera is live
    float nearClip = 0.3f;      // metres
    float farClip = 300.0f;     // metres
    Color background{0.93f, 0.95f, 0.98f, 1};
    bool ignoreTimeScale = true;

    void OnEnable() override;
    void OnDisable() override;
};

class CameraBrain : public WorldService {
public:
    explicit CameraBrain(World& world);
    ~CameraBrain() override;

    static CameraBrain& Of(World& world) { return world.GetService<CameraBrain>(); }

    VirtualCamera* LiveCamera() const { return active.empty() ? nullptr : active.back(); }
    bool IsBlending() const { return blending; }
    // 0..1 through the current blend, before easing (1 when not blending).
    float BlendProgress() const;

    // The camera as drawn: the blended state plus the shake.
    const CameraState& State() const { return output; }
    Vec3 Position() const { return output.position; }
    Quat Rotation() const { return output.rotation; }
    MainCamera* Main() const { return main; }

    // The drawing camera of the last update, over the current screen.
    RenderCamera ToRenderCamera() const;
    glm::mat4 ViewMatrix() const { return ToRenderCamera().View(); }
    glm::mat4 ProjectionMatrix() const { return ToRenderCamera().Projection(); }

    // From the camera's position through the pixel `screenPoint` (x, y; z ignored).
    Ray ScreenPointToRay(Vec3 screenPoint) const;
    // x and y 0..1 across the screen from the bottom left, z the depth in metres along the view.
    // Points behind the camera come out mirrored, with a negative z.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    // The same in pixels.
    Vec3 WorldToScreenPoint(Vec3 world) const;

    // Blend defaults when no MainCamera component is there (tests, tools).
    void SetDefaultBlend(float seconds, EaseType ease);

    // One frame; the world calls it in LateSystems. Public for tools that step the camera alone.
    void Update(float realDelta, float gameDelta);

    // VirtualCamera and MainCamera report their activation here.
    void Activate(VirtualCamera& camera);
    void Deactivate(VirtualCamera& camera);
    void SetMain(MainCamera* camera) { main = camera; }

private:
    CameraState Blend(const CameraState& from, const CameraState& to, float t) const;
    void StartBlend(VirtualCamera* previous, VirtualCamera& next);

    World& world;
    CameraShake* shake = nullptr;
    MainCamera* main = nullptr;
    std::vector<VirtualCamera*> active;  // in activation order; the last is live
    VirtualCamera* blendFrom = nullptr;  // still moving while we blend away from it
    CameraState blendFromState;          // where the blend starts when `blendFrom` is gone
    CameraState blended;                 // before shake
    CameraState output;
    float blendElapsed = 0, blendDuration = 0;
    EaseType blendEase = EaseType::InOutCubic;
    float fallbackBlendTime = 1.0f;
    EaseType fallbackBlendEase = EaseType::InOutCubic;
    bool blending = false;
    bool hasState = false;
};

}  // namespace eng
