#pragma once
// Internal: the per-world physics service over Bullet and the state behind each collider and body.
// The game uses Physics.h only.
//
// Bullet objects:
// - each enabled body is one btRigidBody; its shape is its solid colliders (one collider's own shape,
//   or a compound of them). A body with triggers only carries its triggers instead and has no
//   contact response. A body with no collider gets a tiny placeholder that collides with nothing.
// - a trigger collider of a body that has solid colliders gets its own collision object, which
//   follows the body after each step;
// - a static collider (no body) is its own static collision object.
// Each collision object's user pointer is its PhysObject, which maps a compound child index to the
// collider.
//
// Standby: when an object goes inactive (not destroyed), its built bodies and colliders stay in
// Bullet, switched off: their broadphase filter takes no pair, their pairs are dropped and the
// simulation skips them. When the object comes back unchanged (a pooled copy handed out again) they
// are switched on where it now stands, as if built anew, without leaving and re-entering the
// broadphase. Anything else (a changed shape or setting, a collider gone) rebuilds as before.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/ReservedSolver.h"

namespace eng {

// What one Bullet collision object stands for.
struct PhysObject {
    btCollisionObject* object = nullptr;
    RigidBody* body = nullptr;         // null for static colliders
    std::vector<Collider*> colliders;  // by compound child index; one entry for a plain shape
    std::uint32_t layerBits = 0;       // layers of its colliders
    std::uint32_t collideBits = 0;     // layers that any of its colliders collides with
    bool trigger = false;
    bool placeholder = false;

    Collider* ColliderAt(int index) const {
        if (colliders.empty()) return nullptr;
        return index >= 0 && index < static_cast<int>(colliders.size())
                   ? colliders[static_cast<size_t>(index)]
                   : colliders[0];
    }
};

// Both states are made with their component, at load; their lists get room then, so that enabling a
// pooled or waiting object in the middle of a level allocates nothing.
struct ColliderState {
    ColliderState() { ownPhys.colliders.reserve(1); }
    std::uint32_t id = 0;
    bool registered = false;  // enabled and known to the service
    bool dirty = false;       // waits for Flush to be (re)built
    bool standby = false;     // its object went inactive; its Bullet objects are kept, switched off
    RigidBody* body = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    // The last shape, kept when the collider leaves the simulation, and what it was made for: a
    // pooled object coming back with the same shape reuses it instead of allocating.
    std::unique_ptr<btCollisionShape> spareShape;
    Collider::Kind spareKind = Collider::Kind::Box;
    int spareAxis = -1;
    btVector3 spareSize{0, 0, 0};
    std::unique_ptr<btCollisionObject> own;  // static collider or a body's following trigger
    PhysObject ownPhys;
    std::uint32_t seenVersion = 0xFFFFFFFFu;
    int seenLayer = -1;
    Vec3 seenScale{1, 1, 1};
    btTransform inBody = btTransform::getIdentity();  // the shape's pose in its body's frame
    int registryIndex = -1;
};

struct BodyState {
    BodyState() {
        phys.colliders.reserve(4);
        colliders.reserve(4);
        followers.reserve(2);
    }
    bool registered = false;
    bool dirty = false;
    bool standby = false;            // as ColliderState::standby; its colliders list is kept with it
    Vec3 velocity, angularVelocity;  // kept while the Bullet body does not exist (radians per second)
    std::unique_ptr<btRigidBody> body;
    // The storage of the last Bullet body, rebuilt in place when the body comes back.
    std::unique_ptr<btRigidBody> spareBody;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholderShape;
    PhysObject phys;
    std::vector<Collider*> colliders;                      // every collider attached to this body
    std::vector<Collider*> followers;                      // triggers with their own collision objects
    btTransform shapeOffset = btTransform::getIdentity();  // Bullet frame = object frame * shapeOffset
    std::uint32_t seenVersion = 0xFFFFFFFFu;
    // The path of this step for the continuous sweep: where the body was and where it was heading
    // (its velocity, not where the solver stopped it, so a stopped body still reports what it hit).
    btTransform sweepFrom = btTransform::getIdentity();
    btTransform sweepTo = btTransform::getIdentity();
    int registryIndex = -1;
    // Kinematic target set by MovePosition/MoveRotation for the next step.
    bool hasTargetPosition = false, hasTargetRotation = false;
    Vec3 targetPosition;
    Quat targetRotation;
    // Timed moves.
    bool timedPosition = false, timedRotation = false;
    Vec3 moveFrom, moveTo;
    Quat turnFrom, turnTo;
    float moveElapsed = 0, moveDuration = 0, turnElapsed = 0, turnDuration = 0;
};

// Where the physics steps' time went, summed since the world began: the whole step, the Bullet
// step inside it, and the delivery of reports to the game's listeners (game work, not physics).
struct PhysicsStepProfile {
    double totalSeconds = 0, bulletSeconds = 0, listenerSeconds = 0;
    long steps = 0;
};

class PhysicsWorld : public WorldService {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    static PhysicsWorld& Of(World& world) { return world.GetService<PhysicsWorld>(); }

    // One simulation step and its reports (the world's physics system).
    void Step(float dt);

    void RegisterCollider(Collider& c);
    void UnregisterCollider(Collider& c);
    void RegisterBody(RigidBody& b);
    void UnregisterBody(RigidBody& b);
    // At load, for an object that may first be enabled in the middle of a play: its Bullet storage
    // is made now (kept as the spare that the build takes) and room is made in the broadphase.
    void PrepareCollider(Collider& c);
    void PrepareBody(RigidBody& b);
    void ColliderShapeChanged(Collider& c);
    void BodySettingsChanged(RigidBody& b);
    // A change that standby cannot carry over (a shape or a setting changed while the object was
    // inactive) or the component's end: its kept Bullet objects go.
    void DropStandby(Collider& c);
    void DropStandby(RigidBody& b);
    // Builds what was enabled or changed since the last step (queries call it too).
    void Flush();

    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& out);
    int RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                   std::vector<RaycastHit>& out);
    int OverlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out);

    Vec3 Gravity() const { return gravity; }
    void SetGravity(Vec3 g);
    bool queriesHitTriggers = false;
    bool LayersCollide(int a, int b) const {
        return a >= 0 && a < 32 && b >= 0 && b < 32 && (collideMask[a] >> b) & 1u;
    }
    void SetLayersCollide(int a, int b, bool collide);

    btDiscreteDynamicsWorld& Dynamics() { return *dynamics; }
    const PhysicsStepProfile& StepProfile() const { return profile; }
    World& GetWorld() { return world; }

    // Bullet pose of a collider's object frame (position, rotation; no scale).
    static btTransform ObjectTransform(const Object& o);

private:
    struct Pair {
        std::uint64_t key;  // lower id << 32 | higher id
        Collider* a;        // lower id
        Collider* b;
        int firstPoint;
        int pointCount;
        bool trigger;
        bool isNew;          // not touching in the previous step
        std::uint8_t heard;  // sides (1: a, 2: b) that heard its enter, or earlier steps' reports
        bool dead;           // ended early by a disabled collider
    };
    enum class EventKind : std::uint8_t { Exit, Enter, Stay };
    struct Event {
        EventKind kind;
        int pair;  // index into prevPairs for exits, into pairs otherwise
    };
    class OverlapFilter;

    void LoadLayerMatrix();
    void BuildBeforeStandby(const Object& o, bool pending);
    void StandbyBody(RigidBody& b);
    void SwitchOff(btCollisionObject& object);
    void SwitchOn(btCollisionObject& object, int filterGroup, int activation);
    void WakeStandbys();
    void WakeBody(RigidBody& b);
    void WakeCollider(Collider& c);
    void RebuildBodyFromScratch(RigidBody& b);
    void WarmStepMemory();
    void WarmPairCache();
    void WarmSharedBlocks();
    // Room made at the start for the densest step a level may bring: bodies and contact points in
    // one solved group, collision objects, broadphase pairs, the depth of a tree walk.
    static constexpr int kReservedBodies = 1024, kReservedContacts = 4096, kReservedObjects = 4096;
    static constexpr int kReservedPairs = 4096, kReservedTreeStack = 1024;
    void BuildCollider(Collider& c);
    void DestroyColliderBullet(Collider& c);
    void BuildBody(RigidBody& b);
    void DestroyBodyBullet(RigidBody& b);
    void AttachColliders(RigidBody* bodyOrNull, Object& root);
    RigidBody* FindBodyFor(const Collider& c) const;
    void RefreshPhysBits(PhysObject& p);
    void MarkColliderDirty(Collider& c);
    void MarkBodyDirty(RigidBody& b);
    std::unique_ptr<btCollisionShape> MakeShape(Collider& c);
    void RefreshAabbs();
    void SyncIn(float dt);
    void SyncOut();
    void CollectPairs();
    void Sweep(RigidBody& b);
    void AddPair(Collider* x, Collider* y, const ContactPoint* pts, int count);
    void Diff();
    void Dispatch();
    void Deliver(EventKind kind, const Pair& p);
    void DeliverSide(EventKind kind, Collider& self, Collider& other, bool trigger, const ContactPoint* pts,
                     int count, bool flip);
    void EndPairsOf(Collider& c);
    bool PairWanted(const PhysObject& x, const PhysObject& y) const;
    bool ColliderQueryable(const Collider& c, LayerMask mask) const;
    template <typename Fn>
    void ForEachCandidate(Vec3 from, Vec3 to, Fn&& fn);

    World& world;
    Vec3 gravity{0, -9.81f, 0};
    std::uint32_t collideMask[32];
    std::uint32_t nextId = 1;

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<ReservedSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<OverlapFilter> filter;

    std::vector<Collider*> colliders;  // registered
    std::vector<RigidBody*> bodies;    // registered
    std::vector<Collider*> dirtyColliders;
    std::vector<RigidBody*> dirtyBodies;
    // Back from standby since the last Flush.
    std::vector<RigidBody*> wakingBodies;
    std::vector<Collider*> wakingColliders;
    bool anyDirty = false;

    std::vector<Pair> pairs, prevPairs, scratchPairs;
    std::vector<ContactPoint> points;
    std::vector<Event> events;
    std::vector<Collider*> overlapScratch;
    bool dispatching = false;
    int endingDepth = 0;
    bool aabbsStale = false;
    float stepDelta = 0.02f;
    int preparedColliders = 0;  // by this frame's loads
    long preparedFrame = -1;
    PhysicsStepProfile profile;
};

}  // namespace eng
