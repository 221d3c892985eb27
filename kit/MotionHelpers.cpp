/*
 * Moves, turns and sets up scene objects for small components that work independently of each
 * other. The looping tweens record a starting pose where they need one, then keep going by having
 * each tween's completion callback start the next leg, with every tween linked to its component.
 * The per-frame components recompute a position, rotation or material value in OnUpdate and do
 * nothing while an object they need is missing. The rest act once, at creation, on the first frame
 * or on enabling, or are stateless helpers.
 */
#include "kit/MotionHelpers.h"

#include <cmath>
#include <unordered_map>

#include "platform/camera/CameraBrain.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/graphics/LineRenderer.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"

using eng::Object;
using eng::Vec3;

// ---------------------------------------------------------------- looping tweens

void TweenAxisMove::Describe(eng::TypeBuilder<TweenAxisMove>& t) {
    t.Field("_object", &TweenAxisMove::_object)
        .Required()
        .Field("_type", &TweenAxisMove::_type)
        .Field("_addToAxis", &TweenAxisMove::_addToAxis)
        .Field("_duration", &TweenAxisMove::_duration);
}

void TweenAxisMove::OnCreate() {
    _initialPosition = _object->Position();
    Cycle();
}

// Glides by _addToAxis along a world axis, snaps back with a zero-length move, and starts again
// from that move's completion. From x = 2 with _addToAxis 3, the object travels to 5, jumps to 2
// and repeats. Void starts no tween at all.
void TweenAxisMove::Cycle() {
    if (_type == ObjectType::Void) return;
    Vec3 axis = _type == ObjectType::X   ? Vec3::Right()
                : _type == ObjectType::Y ? Vec3::Up()
                                         : Vec3::Forward();
    eng::tweens::Move(*_object, _object->Position() + axis * _addToAxis, _duration)
        .SetLink(this)
        .OnComplete([this] {
            eng::tweens::Move(*_object, _initialPosition, 0.0f).SetLink(this).OnComplete([this] { Cycle(); });
        });
}

void TweenPosition::Describe(eng::TypeBuilder<TweenPosition>& t) {
    t.Field("rt", &TweenPosition::rt)
        .Required()
        .Field("duration", &TweenPosition::duration)
        .Field("position1", &TweenPosition::position1)
        .Field("position2", &TweenPosition::position2)
        .Field("position3", &TweenPosition::position3)
        .Field("position4", &TweenPosition::position4)
        .Field("position5", &TweenPosition::position5);
}

void TweenPosition::OnCreate() {
    // Must be recorded before the first frame starts Step(0), because this position is the last
    // stop of the loop.
    initialPosition = rt->LocalPosition();
}

// Stops 0 to 4 are the authored positions and stop 5 is the starting one; (5 + 1) % 6 leads back
// to 0. The table is rebuilt on each leg, so a changed position field takes effect from the next
// leg.
void TweenPosition::Step(int index) {
    const Vec3 targets[] = {position1, position2, position3, position4, position5, initialPosition};
    eng::tweens::LocalMove(*rt, targets[index], duration).SetLink(this).OnComplete([this, index] {
        Step((index + 1) % 6);
    });
}

void TweenPositionPulse::Describe(eng::TypeBuilder<TweenPositionPulse>& t) {
    t.Field("rt", &TweenPositionPulse::rt)
        .Required()
        .Field("position", &TweenPositionPulse::position)
        .Field("position2", &TweenPositionPulse::position2)
        .Field("duration", &TweenPositionPulse::duration)
        .Field("ease", &TweenPositionPulse::ease);
}

// True heads for `position`, false for `position2`, and each completion flips the flag. Only x is
// authored; y and z are read afresh at the start of each leg, so the target keeps the height and
// depth the object has then.
void TweenPositionPulse::Step(bool first) {
    Vec3 p = rt->LocalPosition();
    p.x = first ? position : position2;
    eng::tweens::LocalMove(*rt, p, duration).SetEase(ease).SetLink(this).OnComplete([this, first] {
        Step(!first);
    });
}

void TweenPulse::Describe(eng::TypeBuilder<TweenPulse>& t) {
    t.Field("_rt", &TweenPulse::_rt)
        .Required()
        .Field("_duration", &TweenPulse::_duration)
        .Field("ignoreTimeScale", &TweenPulse::ignoreTimeScale)
        .Field("_scale", &TweenPulse::_scale);
}

void TweenPulse::OnFirstFrame() {
    // A loop count of -1 repeats without end, and Yoyo plays every second pass backwards, so the
    // scale swings between its starting value and _scale. An object already at _scale shows no
    // pulse.
    eng::tweens::Scale(*_rt, _scale, _duration)
        .SetLoops(-1, eng::LoopType::Yoyo)
        .SetUpdate(ignoreTimeScale)
        .SetLink(this);
}

void TweenRotation::Describe(eng::TypeBuilder<TweenRotation>& t) {
    t.Field("rt", &TweenRotation::rt)
        .Required()
        .Field("rotation", &TweenRotation::rotation)
        .Field("duration", &TweenRotation::duration)
        .Field("delay", &TweenRotation::delay)
        .Field("ease", &TweenRotation::ease);
}

void TweenRotation::OnCreate() {
    initialRotation = rt->LocalRotation().EulerAngles();
}

// Out and Back start each other for as long as the loop lives. The delay comes before both legs,
// so duration 1 with delay 0.5 gives a three-second cycle. Back sets no ease, so `ease` shapes
// only the outward turn.
void TweenRotation::Out() {
    eng::tweens::LocalRotate(*rt, eng::Quat::Euler(rotation), duration)
        .SetDelay(delay)
        .SetEase(ease)
        .SetLink(this)
        .OnComplete([this] { Back(); });
}

void TweenRotation::Back() {
    eng::tweens::LocalRotate(*rt, eng::Quat::Euler(initialRotation), duration)
        .SetDelay(delay)
        .SetLink(this)
        .OnComplete([this] { Out(); });
}

// ---------------------------------------------------------------- per-frame and one-shot

namespace Brantik {

void TweenAxisMoveLimit::Describe(eng::TypeBuilder<TweenAxisMoveLimit>& t) {
    t.Field("_object", &TweenAxisMoveLimit::_object)
        .Field("_type", &TweenAxisMoveLimit::_type)
        .Field("_axisStart", &TweenAxisMoveLimit::_axisStart)
        .Field("_axisEnd", &TweenAxisMoveLimit::_axisEnd)
        .Field("_speed", &TweenAxisMoveLimit::_speed);
}

void TweenAxisMoveLimit::OnUpdate() {
    if (!_object || _type == ObjectType::Void) return;
    // Indexed by the enum's value, so the entries must stay in the order Void, Left, Right, Up,
    // Down, Forward, Back. The Void entry only holds its place, since Void has returned above.
    static constexpr Vec3 kDirections[] = {{},         {-1, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                           {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    Vec3 p = _object->Position() + kDirections[static_cast<int>(_type)] * (_speed * eng::Time::DeltaTime());
    // Left, Down and Back test the same axis as their opposites, as the conveyors were authored.
    switch (_type) {
        case ObjectType::Left:
        case ObjectType::Right:
            // The jump goes exactly to the start and drops the overshoot: with start 0, end 10 and
            // speed 5, a 0.1 second frame takes x from 9.8 to 10.3, which becomes 0.
            if (p.x > _axisEnd) p.x = _axisStart;
            break;
        case ObjectType::Up:
        case ObjectType::Down:
            if (p.y > _axisEnd) p.y = _axisStart;
            break;
        // Only Forward and Back arrive here.
        default:
            if (p.z > _axisEnd) p.z = _axisStart;
            break;
    }
    _object->SetPosition(p);
}

void RotateOverTime::Describe(eng::TypeBuilder<RotateOverTime>& t) {
    t.Field("axis", &RotateOverTime::axis).Field("speed", &RotateOverTime::speed);
}

void RotateOverTime::OnUpdate() {
    Object& o = GetObject();
    // The new turn is multiplied on the left, so it is applied after the current rotation and
    // `axis` is a world axis. On the right it would be the object's own axis.
    o.SetRotation(eng::Quat::AngleAxis(speed * eng::Time::DeltaTime(), axis) * o.Rotation());
}

namespace {
// Null when the world has no main camera. Both users below look it up once and keep the result, so
// a camera that appears later is not picked up.
Object* MainCameraObject(eng::World& world) {
    auto* cam = world.FindObjectOfType<eng::MainCamera>();
    return cam ? &cam->GetObject() : nullptr;
}
}  // namespace

void LookAtCamera::OnFirstFrame() {
    cam = MainCameraObject(GetWorld());
}

void LookAtCamera::OnUpdate() {
    if (!cam) return;
    Vec3 toCamera = cam->Position() - GetObject().Position();
    GetObject().SetRotation(eng::Quat::LookRotation(toCamera, Vec3::Up()));
}

void UIFaceToCamera::Describe(eng::TypeBuilder<UIFaceToCamera>& t) {
    t.Field("enableNoX", &UIFaceToCamera::enableNoX).Field("enableReverseY", &UIFaceToCamera::enableReverseY);
}

void UIFaceToCamera::OnCreate() {
    cam = MainCameraObject(GetWorld());
}

void UIFaceToCamera::OnUpdate() {
    if (!cam) return;
    // Taking the camera's angles, instead of aiming at its position, keeps labels across the
    // screen parallel to one another. Reversing adds half a turn of yaw, so 30 becomes 210; roll
    // is kept.
    Vec3 e = cam->Rotation().EulerAngles();
    if (enableNoX) e.x = 0;
    if (enableReverseY) e.y += 180.0f;
    GetObject().SetRotation(eng::Quat::Euler(e));
}

void PositionToMatVector::Describe(eng::TypeBuilder<PositionToMatVector>& t) {
    t.Field("_transform", &PositionToMatVector::_transform)
        .Field("_material", &PositionToMatVector::_material)
        .Field("_matFloat", &PositionToMatVector::_matFloat);
}

void PositionToMatVector::OnUpdate() {
    if (!_transform || !_material) return;
    _position = _transform->Position();
    // The property named by _matFloat receives four components, with w fixed at 0.
    _material->SetVector(_matFloat, {_position.x, _position.y, _position.z, 0.0f});
}

void AddForceOnEnable::Describe(eng::TypeBuilder<AddForceOnEnable>& t) {
    t.Field("force", &AddForceOnEnable::force);
}

void AddForceOnEnable::OnCreate() {
    rb = GetObject().GetComponent<eng::RigidBody>();
    ENG_ASSERT(rb, "AddForceOnEnable pushes the body of its own object");
}

// Uses the body found in OnCreate, which has to run first. Every enabling pushes again, so
// switching the object off and on adds a second impulse.
void AddForceOnEnable::OnEnable() {
    rb->AddImpulse(force);
}

void EnableRandomChild::OnCreate() {
    auto& children = GetObject().Children();
    if (children.empty()) return;
    for (Object* c : children) c->SetActive(false);
    // The upper bound is exclusive, so three children give index 0, 1 or 2; the empty case has
    // returned above. The draw advances the global random sequence.
    children[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(children.size())))]->SetActive(true);
}

void BalloonLine::Describe(eng::TypeBuilder<BalloonLine>& t) {
    t.Field("headPosition", &BalloonLine::headPosition);
}

void BalloonLine::OnCreate() {
    auto* line = GetObject().GetComponent<eng::LineRenderer>();
    if (!line || !headPosition) return;
    // Only grows the list, so a line authored with more points keeps the others unchanged.
    if (line->points.size() < 2) line->points.resize(2);
    line->points[0] = GetObject().Position();
    line->points[1] = headPosition->Position();
}

void Comments::Describe(eng::TypeBuilder<Comments>& t) {
    t.Field("developerComment", &Comments::developerComment);
}

void DesignViewMarker::Describe(eng::TypeBuilder<DesignViewMarker>& t) {
    t.Field("type", &DesignViewMarker::type)
        .Field("size", &DesignViewMarker::size)
        .Field("color", &DesignViewMarker::color);
}

// The result is not clamped, and any offset sideways from the line is ignored. For a = (0,0,0), b
// = (10,0,0) and value (15,3,0) it is 150 / 100 = 1.5. `len` is the squared length, so no square
// root is needed.
float VectorUtils::InverseLerp(Vec3 a, Vec3 b, Vec3 value) {
    Vec3 ab = b - a;
    float len = eng::Dot(ab, ab);
    // Equal points have no line to project on.
    return len > 0.0f ? eng::Dot(value - a, ab) / len : 0.0f;
}

// `angle` is the turn about the axis, not the resulting deviation: an axis near the vector's own
// direction hardly moves it. Each call draws from the global random sequence.
Vec3 VectorUtils::RandomRotateVector(Vec3 vector, float angle) {
    return eng::Quat::AngleAxis(angle, eng::Random::OnUnitSphere()) * vector;
}

bool LayerMaskUtils::Contains(eng::LayerMask mask, int layer) {
    // The remainder of a negative number is negative in C++, and shifting by a negative count is
    // undefined, so 32 is added before the second remainder. Layer -1 gives bit 31 and layer 33
    // gives bit 1.
    int bit = ((layer % 32) + 32) % 32;
    return (mask.bits >> bit) & 1u;
}

}  // namespace Brantik

void JerseyBoneBreaker::Describe(eng::TypeBuilder<JerseyBoneBreaker>& t) {
    t.Field("target", &JerseyBoneBreaker::target);
}

// Gathers the bones used by the skins under the target, keyed by name, then swaps each of this
// mesh's bones for its namesake. When a name occurs more than once, emplace keeps the first bone
// found.
void JerseyBoneBreaker::OnFirstFrame() {
    auto* own = GetObject().GetComponent<eng::SkinnedMeshRenderer>();
    if (!own || !target) return;
    std::unordered_map<std::string, Object*> byName;
    std::vector<eng::SkinnedMeshRenderer*> skins;
    target->GetComponentsInChildren(skins);
    for (auto* skin : skins)
        for (Object* bone : skin->Bones())
            if (bone) byName.emplace(bone->Name(), bone);
    // Vertex weights refer to bones by index, so every slot keeps its place. A slot stays null if
    // it had no bone or if its name is not found.
    std::vector<Object*> mapped(own->Bones().size(), nullptr);
    for (size_t i = 0; i < own->Bones().size(); ++i) {
        Object* ownBone = own->Bones()[i];
        if (!ownBone) continue;
        auto it = byName.find(ownBone->Name());
        if (it != byName.end())
            mapped[i] = it->second;
        else
            eng::Log::Info("skins", "Unable to map bone \"" + ownBone->Name() + "\" to target skeleton.");
    }
    own->SetBones(std::move(mapped));
}

namespace Quillane {

void TransformUtils::BumpTransform(Object& transform, float punchAmplitude, float punchFrequency) {
    // A punch swings around the scale it starts from, so a bump begun halfway through another
    // would settle at the wrong size without this rewind.
    eng::tweens::Of(transform).Rewind();
    eng::tweens::PunchScale(transform, {punchAmplitude, punchAmplitude, punchAmplitude}, punchFrequency, 10,
                            1.0f);
}

}  // namespace Quillane
