/*
 * Picks the camera to draw from and answers screen questions about it. Virtual cameras enter and
 * leave through Activate and Deactivate, the last one in is live, and a change of live camera goes
 * through StartBlend. Update then moves the live camera, mixes in the outgoing one to get
 * `blended`, and adds shake to get `output`, which the ray, point and render queries read. The
 * active list holds plain pointers, so a camera must be deactivated before it is destroyed.
 */
#include "platform/camera/CameraBrain.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraShake.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/EaseContent.h"

namespace eng {

void MainCamera::Describe(TypeBuilder<MainCamera>& t) {
    t.Field("defaultBlendTime", &MainCamera::defaultBlendTime)
        .Field("defaultBlendEase", &MainCamera::defaultBlendEase)
        .Field("fieldOfView", &MainCamera::fieldOfView)
        .Field("nearClip", &MainCamera::nearClip)
        .Field("farClip", &MainCamera::farClip)
        .Field("background", &MainCamera::background)
        .Field("ignoreTimeScale", &MainCamera::ignoreTimeScale);
}

void MainCamera::OnEnable() {
    GetWorld().GetService<CameraBrain>().SetMain(this);
}

// The brain may be gone by now, and a MainCamera that was already replaced must not clear its
// successor.
void MainCamera::OnDisable() {
    if (CameraBrain* brain = GetWorld().FindService<CameraBrain>(); brain && brain->Main() == this)
        brain->SetMain(nullptr);
}

CameraBrain::CameraBrain(World& w) : world(w) {
    // The shake registers its system first, so this frame's offset is ready when the brain reads it.
    shake = &world.GetService<CameraShake>();
    active.reserve(32);
    world.AddSystem(SystemPhase::LateSystems, this,
                    [this](float) { Update(Time::UnscaledDeltaTime(), Time::DeltaTime()); });
}

CameraBrain::~CameraBrain() {
    world.RemoveSystems(this);
}

float CameraBrain::BlendProgress() const {
    if (!blending || blendDuration <= 0.0f) return 1.0f;
    return Clamp01(blendElapsed / blendDuration);
}

void CameraBrain::SetDefaultBlend(float seconds, EaseType ease) {
    fallbackBlendTime = seconds;
    fallbackBlendEase = ease;
}

// Activating a camera again moves it to the end instead of listing it twice. The old live camera
// is read before the list changes, and re-activating the live one starts no blend.
void CameraBrain::Activate(VirtualCamera& camera) {
    VirtualCamera* previous = LiveCamera();
    std::erase(active, &camera);
    active.push_back(&camera);
    if (previous != &camera) StartBlend(previous, camera);
}

void CameraBrain::Deactivate(VirtualCamera& camera) {
    auto it = std::find(active.begin(), active.end(), &camera);
    if (it == active.end()) return;
    bool wasLive = &camera == LiveCamera();
    // Keeps the outgoing camera's last state, so the blend can go on without its pointer.
    if (blendFrom == &camera) {
        blendFromState = camera.State();
        blendFrom = nullptr;
    }
    active.erase(it);
    if (active.empty()) {
        // No camera left (a scene reload tears them all down): the next one to go live cuts in
        // instead of blending from a picture of the old scene.
        hasState = false;
        blending = false;
        blendFrom = nullptr;
        return;
    }
    // The camera leaving is gone for the blend: it starts from the picture as it is now.
    if (wasLive && LiveCamera()) StartBlend(nullptr, *LiveCamera());
}

void CameraBrain::StartBlend(VirtualCamera* previous, VirtualCamera& next) {
    // A negative blendTime means the camera has no blend of its own: time and ease then both come
    // from MainCamera, or from the fallbacks without one.
    float time = next.blendTime >= 0.0f ? next.blendTime : main ? main->defaultBlendTime : fallbackBlendTime;
    EaseType ease = next.blendTime >= 0.0f ? next.blendEase
                    : main                 ? main->defaultBlendEase
                                           : fallbackBlendEase;
    if (!hasState || time <= 0.0f) {
        // The first camera of a scene, or a cut.
        blending = false;
        blendFrom = nullptr;
        return;
    }
    // Interrupting a blend starts the new one from wherever the picture is now.
    blendFromState = blended;
    // The outgoing camera is followed only when no blend was running. Mid-blend the start stays
    // frozen at `blended`, because following `previous` would jump the picture to its pose.
    blendFrom = (!blending && previous && previous->IsActiveAndEnabled()) ? previous : nullptr;
    blendElapsed = 0;
    blendDuration = time;
    blendEase = ease;
    blending = true;
}

// Weight 0 gives `from` and 1 gives `to`: a field of view going from 60 to 40 is 55 at 0.25.
CameraState CameraBrain::Blend(const CameraState& from, const CameraState& to, float t) const {
    return {Lerp(from.position, to.position, t), Slerp(from.rotation, to.rotation, t),
            eng::Lerp(from.verticalFov, to.verticalFov, t)};
}

void CameraBrain::Update(float realDelta, float gameDelta) {
    float dt = (main && !main->ignoreTimeScale) ? gameDelta : realDelta;
    VirtualCamera* live = LiveCamera();
    if (live) {
        live->UpdateCamera(dt);
        blended = live->State();
        if (blending) {
            if (blendFrom && blendFrom != live && blendFrom->IsActiveAndEnabled()) {
                blendFrom->UpdateCamera(dt);
                blendFromState = blendFrom->State();
            }
            blendElapsed += dt;
            float t = BlendProgress();
            blended = Blend(blendFromState, live->State(), Ease(blendEase, t));
            if (t >= 1.0f) {
                blending = false;
                blendFrom = nullptr;
            }
        }
        hasState = true;
    } else if (main) {
        blended = {main->GetObject().Position(), main->GetObject().Rotation(), main->fieldOfView};
        hasState = true;
    }

    // Shake goes onto a copy, so a blend that starts from `blended` does not bake it in.
    output = blended;
    if (shake && shake->Active()) {
        // The offset is in camera axes; the rotation turns it into world axes before the roll is
        // applied.
        output.position = output.position + output.rotation * shake->Offset();
        output.rotation = output.rotation * Quat::AngleAxis(shake->Roll(), Vec3::Forward());
    }
    // Written only with a live camera: without one, `blended` is read from this same object, and
    // the shake would add up frame after frame.
    if (main && live) main->GetObject().SetPositionAndRotation(output.position, output.rotation);
}

RenderCamera CameraBrain::ToRenderCamera() const {
    RenderCamera c;
    c.position = output.position;
    c.rotation = output.rotation;
    c.verticalFov = output.verticalFov;
    if (main) {
        c.nearClip = main->nearClip;
        c.farClip = main->farClip;
        c.background = main->background;
    }
    c.viewportWidth = std::max(Screen::Width(), 1);
    c.viewportHeight = std::max(Screen::Height(), 1);
    return c;
}

namespace {
float Aspect() {
    return static_cast<float>(std::max(Screen::Width(), 1)) /
           static_cast<float>(std::max(Screen::Height(), 1));
}
}  // namespace

// At 1920x1080 with a vertical field of view of 90, pixel (1440, 540) gives nx 0.5 and ny 0, so
// `local` is about (0.89, 0, 1) before rotation.
Ray CameraBrain::ScreenPointToRay(Vec3 screenPoint) const {
    float w = static_cast<float>(std::max(Screen::Width(), 1));
    float h = static_cast<float>(std::max(Screen::Height(), 1));
    float tanHalf = std::tan(std::clamp(output.verticalFov, 1.0f, 179.0f) * 0.5f * kDegToRad);
    float nx = screenPoint.x / w * 2.0f - 1.0f;
    float ny = screenPoint.y / h * 2.0f - 1.0f;
    Vec3 local{nx * tanHalf * Aspect(), ny * tanHalf, 1.0f};
    return {output.position, (output.rotation * local).Normalized()};
}

Vec3 CameraBrain::WorldToViewportPoint(Vec3 world) const {
    Vec3 local = output.rotation.Inverse() * (world - output.position);
    float tanHalf = std::tan(std::clamp(output.verticalFov, 1.0f, 179.0f) * 0.5f * kDegToRad);
    // Keeps the divisor away from zero for points level with the camera, and keeps its sign so
    // that points behind still mirror. The returned z is the unclamped depth.
    float depth = std::abs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
    float nx = local.x / (depth * tanHalf * Aspect());
    float ny = local.y / (depth * tanHalf);
    return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, local.z};
}

Vec3 CameraBrain::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(Screen::Width()), v.y * static_cast<float>(Screen::Height()), v.z};
}

}  // namespace eng
