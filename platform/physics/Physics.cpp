/*
 * Connects the collider and rigid body components, and the static Physics calls, to a world's
 * PhysicsWorld. Lifecycle hooks hand the component to that service. Setters store the new value
 * first, then either change the live Bullet body in place or let the service take the change over,
 * so they also work on a component that is not registered. Forces and impulses, by contrast, have
 * no effect without a live, non-kinematic body. The static calls go to the service of the current
 * world.
 */
#include "platform/physics/Physics.h"

// Sections: results, colliders, rigid bodies, the Physics facade, content registration.

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

namespace {

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Null when the world has no physics service; the callers then have nothing to undo or update.
PhysicsWorld* ServiceOf(const Component& c) {
    return c.GetWorld().FindService<PhysicsWorld>();
}

// The Bullet body while it takes part; one standing by is as good as none.
btRigidBody* LiveBody(const BodyState& st) {
    return st.standby ? nullptr : st.body.get();
}

}  // namespace

// ---------------------------------------------------------------- results

bool Bounds::Contains(Vec3 p) const {
    Vec3 mn = Min(), mx = Max();
    // Points on the faces count as inside.
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vec3 a = Min(), b = Max(), c = o.Min(), d = o.Max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
}

Vec3 Bounds::ClosestPoint(Vec3 p) const {
    Vec3 mn = Min(), mx = Max();
    // Clamping each axis separately leaves a point inside the box unchanged.
    return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y), std::clamp(p.z, mn.z, mx.z)};
}

// A result without a collider gives null here and in Body(), so an unfilled hit can be asked.
Object* RaycastHit::GetObject() const {
    return collider ? &collider->GetObject() : nullptr;
}
RigidBody* RaycastHit::Body() const {
    return collider ? collider->AttachedBody() : nullptr;
}

// ---------------------------------------------------------------- colliders

Collider::Collider(Kind k) : kind(k), state(std::make_unique<ColliderState>()) {}
Collider::~Collider() = default;

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("center", &Collider::center);
}

void Collider::OnPrepare() {
    PhysicsWorld::Of(GetWorld()).PrepareCollider(*this);
}

void Collider::OnEnable() {
    PhysicsWorld::Of(GetWorld()).RegisterCollider(*this);
}

void Collider::OnDisable() {
    // Looks the service up instead of going through PhysicsWorld::Of as OnEnable does, and skips
    // the call when there is none.
    if (PhysicsWorld* w = ServiceOf(*this)) w->UnregisterCollider(*this);
}

void Collider::OnDestroy() {
    Component::OnDestroy();
    // A component can be destroyed while it still has a standby in the service, which holds on to
    // this collider's state and must let go of it.
    if (PhysicsWorld* w = ServiceOf(*this)) w->DropStandby(*this);
}

// The setters call this after storing their value, because the service is handed just the collider
// and has to read the new shape from it. An unregistered collider has nothing live to update, but
// a standby prepared with the old shape would be out of date, so it is dropped.
void Collider::ShapeChanged() {
    PhysicsWorld* w = ServiceOf(*this);
    if (!w) return;
    if (state->registered)
        w->ColliderShapeChanged(*this);
    else
        w->DropStandby(*this);
}

void Collider::SetTrigger(bool trigger) {
    // Setting the same value again costs nothing here; the centre and size setters go on to
    // ShapeChanged even for an equal value.
    if (isTrigger == trigger) return;
    isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vec3 c) {
    center = c;
    ShapeChanged();
}

int Collider::Layer() const {
    return GetObject().Layer();
}
RigidBody* Collider::AttachedBody() const {
    // The stored body counts only while the collider is registered; a disabled collider reports
    // none.
    return state->registered ? state->body : nullptr;
}
std::uint32_t Collider::Id() const {
    return state->id;
}
// Worked out from the object's present pose on each call, so it needs neither a registered
// collider nor a physics step after a move.
eng::Bounds Collider::Bounds() const {
    return BoundsOf(ShapeOf(*this));
}
Vec3 Collider::ClosestPoint(Vec3 point) const {
    return ClosestPointOn(ShapeOf(*this), point);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>();
    t.Field("size", &BoxCollider::size);
}
void BoxCollider::SetSize(Vec3 s) {
    size = s;
    ShapeChanged();
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &SphereCollider::radius);
}
void SphereCollider::SetRadius(float r) {
    radius = r;
    ShapeChanged();
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("axis", &CapsuleCollider::axis);
}
void CapsuleCollider::SetRadius(float r) {
    radius = r;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
    height = h;
    ShapeChanged();
}
void CapsuleCollider::SetAxis(CapsuleAxis a) {
    axis = a;
    ShapeChanged();
}

// ---------------------------------------------------------------- rigid bodies

RigidBody::RigidBody() : state(std::make_unique<BodyState>()) {}
RigidBody::~RigidBody() = default;

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    t.Field("mass", &RigidBody::mass);
    t.Field("isKinematic", &RigidBody::isKinematic);
    t.Field("useGravity", &RigidBody::useGravity);
    t.Field("freezeRotation", &RigidBody::freezeRotation);
    t.Field("continuous", &RigidBody::continuous);
    t.Field("drag", &RigidBody::drag);
    t.Method("Sleep", &RigidBody::Sleep);
    t.Method("WakeUp", &RigidBody::WakeUp);
}

void RigidBody::OnPrepare() {
    PhysicsWorld::Of(GetWorld()).PrepareBody(*this);
}

void RigidBody::OnEnable() {
    PhysicsWorld::Of(GetWorld()).RegisterBody(*this);
}

void RigidBody::OnDisable() {
    if (PhysicsWorld* w = ServiceOf(*this)) w->UnregisterBody(*this);
}

void RigidBody::OnDestroy() {
    Component::OnDestroy();
    if (PhysicsWorld* w = ServiceOf(*this)) w->DropStandby(*this);
}

namespace {
// The counterpart of Collider::ShapeChanged for bodies: a registered body has its settings applied
// again by the service, an unregistered one loses a standby made with the old settings. Mass,
// kinematic and continuous go this way; gravity, rotation freeze and drag are changed on the live
// body directly.
void Rebuild(RigidBody& b, BodyState& st) {
    PhysicsWorld* w = b.GetWorld().FindService<PhysicsWorld>();
    if (!w) return;
    if (st.registered)
        w->BodySettingsChanged(b);
    else
        w->DropStandby(b);
}
}  // namespace

void RigidBody::SetMass(float m) {
    mass = m;
    Rebuild(*this, *state);
}
void RigidBody::SetKinematic(bool k) {
    if (isKinematic == k) return;
    isKinematic = k;
    Rebuild(*this, *state);
}
void RigidBody::SetUseGravity(bool on) {
    if (useGravity == on) return;
    useGravity = on;
    if (btRigidBody* rb = LiveBody(*state)) {
        if (on) {
            // The flag keeps Bullet from giving the body the world's gravity. Clearing it does not
            // bring back the value zeroed when gravity was turned off, so that is set again below.
            rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            if (!isKinematic) rb->setGravity(ToBt(Physics::Gravity()));
        } else {
            rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
    }
}
void RigidBody::SetFreezeRotation(bool freeze) {
    freezeRotation = freeze;
    if (btRigidBody* rb = LiveBody(*state)) {
        rb->setAngularFactor(freeze ? 0.0f : 1.0f);
        // A zero angular factor stops torques and impulses from adding spin, but the spin the body
        // already has would go on.
        if (freeze) rb->setAngularVelocity(btVector3(0, 0, 0));
    }
}
void RigidBody::SetContinuous(bool on) {
    if (continuous == on) return;
    continuous = on;
    Rebuild(*this, *state);
}
void RigidBody::SetDrag(float d) {
    drag = d;
    // Bullet's damping is a fraction from 0 to 1, so a drag of 3 is kept as 3 but acts as 1. The
    // angular damping stays at 0.05 whatever the drag.
    if (btRigidBody* rb = LiveBody(*state)) rb->setDamping(std::clamp(d, 0.0f, 1.0f), 0.05f);
}

Vec3 RigidBody::Velocity() const {
    if (btRigidBody* rb = LiveBody(*state)) return FromBt(rb->getLinearVelocity());
    // Without a live body this is the stored velocity, which SetVelocity writes in either case.
    return state->velocity;
}
void RigidBody::SetVelocity(Vec3 v) {
    state->velocity = v;
    if (btRigidBody* rb = LiveBody(*state); rb && !isKinematic) {
        rb->setLinearVelocity(ToBt(v));
        // Setting zero does not wake a sleeping body; any other velocity must, or the body would
        // not move.
        if (v.SqrLength() > 0) rb->activate(true);
    }
}
// Callers see degrees per second, while Bullet and the stored state use radians: 180 set here is
// kept as about 3.14.
Vec3 RigidBody::AngularVelocity() const {
    if (btRigidBody* rb = LiveBody(*state)) return FromBt(rb->getAngularVelocity()) * kRadToDeg;
    return state->angularVelocity * kRadToDeg;
}
void RigidBody::SetAngularVelocity(Vec3 degreesPerSecond) {
    state->angularVelocity = degreesPerSecond * kDegToRad;
    if (btRigidBody* rb = LiveBody(*state); rb && !isKinematic) {
        rb->setAngularVelocity(ToBt(state->angularVelocity));
        if (degreesPerSecond.SqrLength() > 0) rb->activate(true);
    }
}

Vec3 RigidBody::Position() const {
    return GetObject().Position();
}
Quat RigidBody::Rotation() const {
    return GetObject().Rotation();
}

namespace {
// Moves the object and its body together now.
void Teleport(RigidBody& b, BodyState& st, Vec3 p, Quat r) {
    // Cancels single and timed moves alike, so that no earlier target is still pending after the
    // jump.
    st.timedPosition = st.timedRotation = false;
    st.hasTargetPosition = st.hasTargetRotation = false;
    b.GetObject().SetPositionAndRotation(p, r);
    if (btRigidBody* rb = LiveBody(st)) {
        // Read after the object has moved, since the body's frame is the object's transform
        // followed by the shape offset.
        btTransform frame = PhysicsWorld::ObjectTransform(b.GetObject()) * st.shapeOffset;
        rb->setCenterOfMassTransform(frame);
        // Bullet interpolates from this second transform; left at the old place, it would show the
        // body between the two.
        rb->setInterpolationWorldTransform(frame);
        if (!b.IsKinematic()) rb->activate(true);
        // Notes the version that this move produced, so the move counts as already seen.
        st.seenVersion = b.GetObject().TransformVersion();
        // Refreshes the body's box in the broadphase at once rather than leaving it at the old
        // place until the next step.
        if (PhysicsWorld* w = b.GetWorld().FindService<PhysicsWorld>()) w->Dynamics().updateSingleAabb(rb);
    }
}
}  // namespace

void RigidBody::SetPosition(Vec3 p) {
    Teleport(*this, *state, p, GetObject().Rotation());
}
void RigidBody::SetRotation(Quat r) {
    Teleport(*this, *state, GetObject().Position(), r);
}

// Only records the target; the object stays where it is during this call. The single and the timed
// form clear each other's flag, so the later call wins, while position and rotation are tracked
// apart and can run together.
void RigidBody::MovePosition(Vec3 p) {
    state->timedPosition = false;
    state->hasTargetPosition = true;
    state->targetPosition = p;
}
void RigidBody::MoveRotation(Quat r) {
    state->timedRotation = false;
    state->hasTargetRotation = true;
    state->targetRotation = r;
}
void RigidBody::MovePosition(Vec3 target, float duration) {
    BodyState& st = *state;
    st.hasTargetPosition = false;
    st.timedPosition = true;
    // The move starts from the position at the time of the call, so a call in the middle of a move
    // goes on from there with a full new duration.
    st.moveFrom = GetObject().Position();
    st.moveTo = target;
    st.moveElapsed = 0;
    // A negative duration counts as 0.
    st.moveDuration = std::max(0.0f, duration);
}
void RigidBody::MoveRotation(Quat target, float duration) {
    BodyState& st = *state;
    st.hasTargetRotation = false;
    st.timedRotation = true;
    st.turnFrom = GetObject().Rotation();
    st.turnTo = target;
    st.turnElapsed = 0;
    st.turnDuration = std::max(0.0f, duration);
}
// True for timed moves only; a target set by the forms without a duration does not count.
bool RigidBody::IsMoving() const {
    return state->timedPosition || state->timedRotation;
}

void RigidBody::Sleep() {
    if (btRigidBody* rb = LiveBody(*state); rb && !isKinematic) {
        // The velocities are cleared first, or the body would go on with its old motion once
        // woken.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    }
}
void RigidBody::WakeUp() {
    if (btRigidBody* rb = LiveBody(*state); rb && !isKinematic) rb->activate(true);
}
// Kinematic bodies and bodies without a live Bullet body report false, not asleep.
bool RigidBody::IsSleeping() const {
    btRigidBody* rb = LiveBody(*state);
    return rb && !isKinematic && rb->getActivationState() == ISLAND_SLEEPING;
}

// Bullet sums forces up and clears them after stepping, so a steady push has to be applied again
// for each step. The body is woken, as a sleeping one would not respond.
void RigidBody::AddForce(Vec3 force) {
    if (btRigidBody* rb = LiveBody(*state); rb && !isKinematic) {
        rb->applyCentralForce(ToBt(force));
        rb->activate(true);
    }
}
void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint) {
    if (btRigidBody* rb = LiveBody(*state); rb && !isKinematic) {
        // Bullet wants the offset from the centre of mass, not a world point. With the centre at
        // (0, 1, 0) and the point at (0, 2, 0) the offset is (0, 1, 0), so a force (1, 0, 0) also
        // gives a torque of (0, 0, -1).
        rb->applyForce(ToBt(force), ToBt(worldPoint) - rb->getCenterOfMassPosition());
        rb->activate(true);
    }
}
// Changes the velocity at once by impulse divided by mass, whatever the step length: 10 on a mass
// of 2 adds 5 metres per second.
void RigidBody::AddImpulse(Vec3 impulse) {
    if (btRigidBody* rb = LiveBody(*state); rb && !isKinematic) {
        rb->applyCentralImpulse(ToBt(impulse));
        rb->activate(true);
    }
}
void RigidBody::AddTorque(Vec3 torque) {
    if (btRigidBody* rb = LiveBody(*state); rb && !isKinematic) {
        rb->applyTorque(ToBt(torque));
        rb->activate(true);
    }
}

// ---------------------------------------------------------------- the Physics facade

namespace {
// Looked up on each call, so a static call follows a change of the current world.
PhysicsWorld& Current() {
    return PhysicsWorld::Of(World::Current());
}
}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& out) {
    return Current().Raycast(origin, direction, maxDistance, mask, out);
}
int Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                        std::vector<RaycastHit>& out) {
    return Current().RaycastAll(origin, direction, maxDistance, mask, out);
}
int Physics::OverlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out) {
    return Current().OverlapSphere(center, radius, mask, out);
}
Vec3 Physics::Gravity() {
    return Current().Gravity();
}
void Physics::SetGravity(Vec3 g) {
    Current().SetGravity(g);
}
bool Physics::QueriesHitTriggers() {
    return Current().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool on) {
    Current().queriesHitTriggers = on;
}
// The service stores which layers do collide, so the answer is inverted here and the flag again in
// IgnoreLayerCollision.
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return !Current().LayersCollide(a, b);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    Current().SetLayersCollide(a, b, !ignore);
}

// ---------------------------------------------------------------- content registration

}  // namespace eng
