#pragma once
// Physics for the game: rigid bodies, box, sphere and capsule colliders, the layer matrix, trigger and
// contact reports, ray and sphere queries. Bullet runs underneath; nothing of it shows here.
//
// Sections: results (Bounds, ContactPoint, Contact, RaycastHit), colliders, RigidBody, Physics (queries
// and settings).
//
// Units: world units, seconds of game time, degrees. Main thread only.
//
// Each physics step of the world (fixed step, game time):
//   1. colliders and bodies enabled since the last step are built; objects that game code moved
//      (their TransformVersion changed) are pushed to Bullet: dynamic bodies teleport, kinematic
//      bodies move to the new pose during the step, static colliders jump;
//   2. Bullet steps;
//   3. dynamic bodies write their pose back to their objects;
//   4. reports: this step's touching collider pairs are compared with the previous step's, then
//      delivered in this order: every exit, then every enter, then every stay; within each group
//      pairs go by (lower collider id, higher collider id), ids counting collider creation. Of one
//      pair, the lower-id collider's side hears first. A pair with a trigger in it gives trigger
//      reports, any other pair contact reports.
// A side of a pair is heard by the active and enabled components of the collider's object and, if the
// collider belongs to a body on another object, of the body's object.
// Reports and their references are valid during the call only.
// A collider that is disabled, or whose object is deactivated or destroyed, ends its pairs at once:
// the exits are delivered inside that call, to the components that are still active and enabled.
// Two colliders without a body (static) never report to each other, and a solid pair reports only when
// one side is a dynamic body (kinematic and static solids pass through each other unheard); a trigger
// on any body reports static and kinematic colliders too.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {

class RigidBody;
class PhysicsWorld;
struct ColliderState;
struct BodyState;

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size along each axis

    static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    bool Contains(Vec3 point) const;
    bool Intersects(const Bounds& other) const;
    // The point of the box nearest to `point` (the point itself when inside).
    Vec3 ClosestPoint(Vec3 point) const;
};

struct ContactPoint {
    Vec3 point;        // world position, halfway between the two surfaces
    Vec3 normal;       // unit, pointing from the other collider toward the receiving one
    float separation;  // negative while penetrating
};

// One side's view of a solid contact.
struct Contact {
    Object* otherObject = nullptr;  // the other collider's object
    Collider* otherCollider = nullptr;
    RigidBody* otherBody = nullptr;        // null for a static collider
    Collider* thisCollider = nullptr;      // the receiving side's collider
    const ContactPoint* points = nullptr;  // none in exits
    int pointCount = 0;

    Object& Other() const { return *otherObject; }
    std::span<const ContactPoint> Points() const { return {points, static_cast<size_t>(pointCount)}; }
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;  // from the ray's origin
    Collider* collider = nullptr;

    Object* GetObject() const;
    RigidBody* Body() const;
};

// ---------------------------------------------------------------- colliders

// A collider takes its object's layer and scale. It belongs to the RigidBody on its object or the
// nearest ancestor that has one (the body's solid colliders form one compound), else it is static.
// Settings may be changed through the setters at any time.
class Collider : public Component {
public:
    enum class Kind : std::uint8_t { Box, Sphere, Capsule };

    ~Collider() override;
    static void Describe(TypeBuilder<Collider>& t);

    Kind GetKind() const { return kind; }
    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool trigger);
    // Offset of the shape from its object's origin, in the object's local space.
    Vec3 Center() const { return center; }
    void SetCenter(Vec3 c);
    int Layer() const;
    // The body this collider belongs to, or null (static, or not enabled).
    RigidBody* AttachedBody() const;
    // Stable creation id (the report order).
    std::uint32_t Id() const;

    // World-space box around the shape.
    eng::Bounds Bounds() const;
    // The point of the shape nearest to `point` (the point itself when inside).
    Vec3 ClosestPoint(Vec3 point) const;

    void OnPrepare() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    explicit Collider(Kind kind);
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    Kind kind;
    bool isTrigger = false;
    Vec3 center{};
    std::unique_ptr<ColliderState> state;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    static void Describe(TypeBuilder<BoxCollider>& t);
    Vec3 Size() const { return size; }  // full size along the local axes, before scale
    void SetSize(Vec3 s);

private:
    Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    static void Describe(TypeBuilder<SphereCollider>& t);
    // Scaled by the largest axis of the object's scale.
    float Radius() const { return radius; }
    void SetRadius(float r);

private:
    float radius = 0.5f;
};

enum class CapsuleAxis : std::uint8_t { X, Y, Z };
template <>
struct EnumNames<CapsuleAxis> {
    static constexpr const char* names[] = {"X", "Y", "Z"};
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(Kind::Capsule) {}
    static void Describe(TypeBuilder<CapsuleCollider>& t);
    // Radius of the caps (scaled by the larger of the two other axes) and the full height along
    // `axis` from cap to cap (scaled by that axis); a height below twice the radius makes a sphere.
    float Radius() const { return radius; }
    float Height() const { return height; }
    CapsuleAxis Axis() const { return axis; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetAxis(CapsuleAxis a);

private:
    float radius = 0.5f;
    float height = 2.0f;
    CapsuleAxis axis = CapsuleAxis::Y;
};

// ---------------------------------------------------------------- rigid body

// A body moved by the simulation (dynamic) or by its owner (kinematic). Its frame is its object's
// position and rotation; a body whose only solid collider sits on its own object turns about that
// collider's centre.
class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;
    static void Describe(TypeBuilder<RigidBody>& t);

    float Mass() const { return mass; }  // kilograms; at most a positive minimum
    void SetMass(float m);
    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool on);
    bool FreezeRotation() const { return freezeRotation; }
    void SetFreezeRotation(bool freeze);
    // Continuous collision: the body's path through each step is swept, so a small fast body reports
    // everything it passes and does not tunnel through solids.
    bool Continuous() const { return continuous; }
    void SetContinuous(bool on);
    // Velocity damping per second, 0..1.
    float Drag() const { return drag; }
    void SetDrag(float d);

    // Units per second; degrees per second about each world axis.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 degreesPerSecond);

    // The pose of the body (its object's world pose). Setting it teleports the body and its object now.
    Vec3 Position() const;
    Quat Rotation() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    // Kinematic bodies: move to the pose during the next step, pushing dynamic bodies on the way.
    // Dynamic bodies: a teleport at the next step.
    void MovePosition(Vec3 p);
    void MoveRotation(Quat r);
    // Kinematic bodies: move there evenly over `duration` seconds of game time, one part per step. A
    // teleport (SetPosition, or game code moving the object) or a new move cancels the move.
    void MovePosition(Vec3 target, float duration);
    void MoveRotation(Quat target, float duration);
    bool IsMoving() const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Applied during the next step (forces in newtons over the step, impulses at once); they wake the body.
    void AddForce(Vec3 force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint);
    void AddImpulse(Vec3 impulse);
    void AddTorque(Vec3 torque);

    void OnPrepare() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;
    bool continuous = false;
    float drag = 0.0f;
    std::unique_ptr<BodyState> state;
};

// ---------------------------------------------------------------- queries and settings

// The physics of the current world (World::Current()).
class Physics {
public:
    static constexpr LayerMask kAllLayers{0xFFFFFFFFu};
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr LayerMask kDefaultRaycastLayers{~(1u << kIgnoreRaycastLayer)};

    // The first collider on a layer of `mask` that the ray meets within `maxDistance` (a surface at
    // exactly that distance counts). A ray that starts inside a collider does not hit it. Trigger
    // colliders count when QueriesHitTriggers() is true. `direction` need not be of unit length.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& out);
    // Every such hit, nearest first; `out` is cleared first and does not allocate while its capacity
    // lasts. Returns the number of hits.
    static int RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                          std::vector<RaycastHit>& out);
    // Colliders on a layer of `mask` touching the sphere, by collider id; triggers as for rays.
    static int OverlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out);

    static Vec3 Gravity();  // default (0, -9.81, 0)
    static void SetGravity(Vec3 g);
    static bool QueriesHitTriggers();  // default false
    static void SetQueriesHitTriggers(bool on);
    // The layer matrix, loaded from the content's layers.json when the physics starts.
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
};

}  // namespace eng
