#pragma once
// The world: every loaded scene and object, the clocks, the per-frame phases, delayed calls, deferred
// destruction and queued scene loads. One world is current at a time (tests make their own).
//
// One frame, Frame(realDelta):
//   1. time advances (game delta = real delta x time scale, capped);
//   2. pending first frames, then physics steps of the fixed step (none while it is 0): each step runs
//      the OnPhysicsStep hooks, then the physics systems (simulation and reports);
//   3. pending first frames (components enabled during the steps);
//   4. OnUpdate hooks;
//   5. delayed calls and routines (game, real and frame clocks);
//   6. systems of the Animation and Tween phases;
//   7. OnAfterUpdate hooks, then the LateSystems;
//   8. deferred destruction, then queued scene loads;
//   9. the Render systems.

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Callbacks.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/HandleTable.h"
#include "platform/core/InplaceFunction.h"
#include "platform/core/TypeLocals.h"

namespace eng {

class Object;
class Scene;
class ContentLibrary;

enum class LoadMode { Single, Additive };

// A per-world engine service (physics, tweens, audio...), made on first use and destroyed with the
// world after every scene is torn down.
class WorldService {
public:
    virtual ~WorldService() = default;
};
// Settle runs after each frame's destruction and scene loads (and after the first load): services
// build there what the frame enabled, so that work falls in the frame that caused it.
enum class SystemPhase { Physics, Animation, Tweens, LateSystems, Render, Settle, Count };

class Time {
public:
    // Scaled seconds of the current frame; the fixed step inside physics steps.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static double GameTime();
    static double RealTime();
    static long FrameCount();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    // Game seconds since the last scene load in single mode.
    static double TimeSinceSceneLoad();
    // Cap on one frame's game delta.
    static float MaximumDeltaTime();
    // The game held still (a pause menu): no game time, no physics, feedback players wait; real
    // time, real-time tweens and the UI go on. The time scale is left as it is for the resume.
    static bool Paused();
    static void SetPaused(bool paused);
    static void SetMaximumDeltaTime(float cap);
};

class Scene {
public:
    const std::string& Name() const { return name; }
    int BuildIndex() const { return buildIndex; }
    const std::vector<Object*>& Roots() const { return roots; }
    Object* FindRoot(std::string_view rootName) const;

private:
    friend class World;
    friend class Object;
    std::string name;
    int buildIndex = -1;
    std::vector<Object*> roots;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that static names (Time, Input, Random, EventStream, Storage, Haptics, the game's
    // instances and class-wide lists) resolve through: the one whose frame runs, else the newest.
    // Asserts in debug builds when there is none; HasCurrent asks first.
    static World& Current();
    static bool HasCurrent();
    // Makes this the current world (the run that drives it does, before its input and its frame).
    void MakeCurrent() { current = this; }
    // This world is current while the scope lasts (a load or a flush of a world that is not the
    // current one), then the one before it again.
    class CurrentScope {
    public:
        explicit CurrentScope(World& world) : previous(current) { current = &world; }
        ~CurrentScope() { current = previous; }
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        World* previous;
    };

    // --- objects and scenes ---
    // A new empty scene (loaded additively); objects made in code go into it.
    Scene& CreateScene(std::string name, int buildIndex = -1);
    // A new active object; under `parent` if given, else a root of `scene` (default: the first scene).
    Object& CreateObject(std::string name, Object* parent = nullptr, Scene* scene = nullptr);
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes; }
    Scene* FindScene(std::string_view name) const;

    // Marks the object (and its subtree) for destruction at the end of this frame, or after `delay`
    // game seconds.
    void Destroy(Object& object, float delay = 0.0f);
    void Destroy(Component& component);

    // Queues a scene load; it takes effect at the end of the frame. Loads queued while loading run
    // in the same flush. A load in single mode drops the loads queued before it.
    void LoadScene(std::string name, LoadMode mode);
    void LoadScene(int buildIndex, LoadMode mode);
    // Runs queued destruction and scene loads now (start-up, tests).
    void FlushEndOfFrame();

    // Every live component of type T in all loaded scenes, in tree order.
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

    // --- frame ---
    void Frame(float realDelta);
    // A frame system; runs in `phase` each frame (Physics: each step, with the step's delta).
    using SystemFn = std::function<void(float delta)>;
    void AddSystem(SystemPhase phase, const void* owner, SystemFn fn);
    void RemoveSystems(const void* owner);
    // Told about every object just before it is torn down (tween, physics and render mirrors).
    CallbackList<Object&> OnObjectDestroyed;
    // Told about every component just after its destroy hook (what it started elsewhere ends too).
    CallbackList<Component&> OnComponentDestroyed;
    // Application notifications, sent to every live component.
    void NotifyApplicationPause(bool paused);
    void NotifyApplicationQuit();

    // The world's service of type T (derived from WorldService, constructible from World&).
    // Hot paths ask for services every frame: each type's is found once, then kept by type.
    template <typename T>
    T& GetService() {
        if (T* known = CachedService<T>()) return *known;
        for (auto& s : services)
            if (auto* t = dynamic_cast<T*>(s.get())) return *CacheService(t);
        services.push_back(std::make_unique<T>(*this));
        return *CacheService(static_cast<T*>(services.back().get()));
    }
    template <typename T>
    T* FindService() const {
        if (T* known = CachedService<T>()) return known;
        for (auto& s : services)
            if (auto* t = dynamic_cast<T*>(s.get())) return CacheService(t);
        return nullptr;
    }

    // This world's value of type T (default-constructed on first use, destroyed after every scene
    // and service): state that static names reach, such as the input, the random sequence, the save
    // and class-wide callback lists. It lasts as long as the world, across scene reloads. O(1).
    template <typename T>
    T& Local() {
        return locals.template Get<T>();
    }

    // The content that scene loads read (set by the app; tests may leave it empty).
    void SetContent(ContentLibrary* library) { content = library; }
    ContentLibrary* Content() const { return content; }
    // Every live world that reads `library` lets go of it (the library is going).
    static void ForgetContent(const ContentLibrary* library);
    // While false, loading builds trees but runs no hooks (content checks).
    void SetHooksEnabled(bool on) { hooksEnabled = on; }
    bool HooksEnabled() const { return hooksEnabled; }

    // --- lifecycle plumbing used by the loader ---
    // While building, new components get no hooks; ActivateNewTree then runs OnCreate over the whole
    // subtree (if it is active in the hierarchy), then OnEnable.
    void BeginBuild() { ++building; }
    void EndBuild() { --building; }
    void ActivateNewTree(Object& root);
    // The same over several roots at once (a scene's): every OnCreate, then every OnEnable.
    void ActivateNewTrees(const std::vector<Object*>& roots);

    // Delayed calls (see Component::WaitToExecute).
    DelayedCallHandle Schedule(Component* owner, InplaceFunction<void()> fn, float delay, Clock clock);
    DelayedCallHandle ScheduleRoutine(Component* owner, InplaceFunction<bool(float)> step, Clock clock);
    void Cancel(DelayedCallHandle& handle);
    void CancelOwnedBy(Component* owner);
    int PendingDelayedCalls() const;
    // Grows the preallocated pools (delayed-call slots, phase lists) outside the frame.
    void Reserve(int delayedCalls, int components);

    // --- handles (platform/core/Handle.h) ---
    // A pool hands `root` out again: handles to the earlier issue of its tree (its objects and their
    // components) resolve to nothing from now on. Call it between the deactivation that ends the old
    // use and the activation that starts the new one.
    void Reissue(Object& root);
    // Live slots of the handle table (every live object and component has one).
    std::size_t HandleSlots() const { return handles.LiveSlots(); }
    std::uint32_t Serial() const { return serial; }
    // The live world of that serial number, or none.
    static World* FromSerial(std::uint32_t serial);

    struct TimeState {
        float deltaTime = 0, unscaledDeltaTime = 0;
        double gameTime = 0, realTime = 0;
        long frameCount = 0;
        float timeScale = 1, fixedDeltaTime = 0.02f, maxDeltaTime = 1.0f / 3.0f;
        // The scale game time runs at now: 0 while paused.
        float EffectiveTimeScale() const { return paused ? 0.0f : timeScale; }
        double sceneLoadGameTime = 0;
        float physicsAccumulator = 0;
        bool paused = false;
    };
    TimeState& TimeData() { return time; }

private:
    friend class Object;
    friend class Component;
    friend Object* ResolveObject(const HandleId& id);
    friend Component* ResolveComponent(const HandleId& id);

    struct PhaseList {
        std::vector<Component*> items;
        int holes = 0;
        int iterating = 0;
    };
    struct DelayedSlot {
        Component* owner = nullptr;
        InplaceFunction<void()> fn;
        InplaceFunction<bool(float)> routine;
        double due = 0;
        long passStamp = -1;
        std::uint32_t generation = 0;
        Clock clock = Clock::Game;
        bool active = false;
        bool isRoutine = false;
        int nextFree = -1;
    };
    struct SystemEntry {
        const void* owner;
        SystemFn fn;
    };
    struct TimedDestroy {
        Object* object;
        double due;
    };
    struct QueuedLoad {
        std::string name;
        int buildIndex;
        LoadMode mode;
    };

    void ActivateObjects(const std::vector<Object*>& objects);
    // Runs the activation hooks of `object`'s subtree after its activity or parent changed.
    void ApplyActivityChange(Object& object, bool parentActive);
    void DeactivateObjects(const std::vector<Object*>& objects);
    void RunCreate(Component& c);
    void EnableIfReady(Component& c);
    void DisableIfLive(Component& c);
    void PhaseAdd(int list, Component& c);
    void PhaseRemove(int list, Component& c);
    void PhaseCompact(int list);
    template <typename Fn>
    void RunPhase(int list, Fn&& call);
    void RunPendingStarts();
    void RunDelayedCalls();
    void RunSystems(SystemPhase phase, float delta);
    void FlushDestruction();
    void FlushSceneLoads();
    void TearDown(Object& object);
    void DeleteTree(Object* object);
    void UnloadAllScenes();
    int AllocateSlot();
    void FreeSlot(int index);
    double ClockNow(Clock clock) const;

    static World* current;

    // Handles: the table, this world's serial number, and the walks over a tree.
    void IssueHandle(Object& object);
    void IssueHandle(Component& component);
    void RetireHandles(Object& root);
    void FreeHandles(Object& object);
    void FreeHandle(Component& component);
    void NoteHandleTableGrowth() const;
    HandleTable handles;
    std::uint32_t serial = 0;

    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<std::unique_ptr<WorldService>> services;
    // services found by type, indexed by ServiceIndex<T>(); emptied whenever a service goes.
    mutable std::vector<void*> serviceByType;
    template <typename T>
    static std::size_t ServiceIndex() {
        static const std::size_t index = NextServiceIndex();
        return index;
    }
    static std::size_t NextServiceIndex();
    template <typename T>
    T* CachedService() const {
        const std::size_t index = ServiceIndex<T>();
        return index < serviceByType.size() ? static_cast<T*>(serviceByType[index]) : nullptr;
    }
    template <typename T>
    T* CacheService(T* service) const {
        const std::size_t index = ServiceIndex<T>();
        if (index >= serviceByType.size()) serviceByType.resize(index + 1, nullptr);
        serviceByType[index] = service;
        return service;
    }
    TypeLocals<World> locals;
    PhaseList phaseLists[3];
    std::vector<Component*> pendingStarts;
    std::vector<DelayedSlot> slots;
    int freeSlot = -1;
    int liveSlots = 0;
    std::vector<SystemEntry> systems[static_cast<int>(SystemPhase::Count)];
    std::vector<Object*> destroyQueue;
    std::vector<Component*> componentDestroyQueue;
    std::vector<TimedDestroy> timedDestroys;
    std::deque<QueuedLoad> loadQueue;
    // Scratch lists of the end-of-frame flush, kept to spare a steady frame the allocations.
    std::vector<Object*> objectBatch, teardownObjects, teardownStack;
    std::vector<Component*> componentBatch;
    TimeState time;
    ContentLibrary* content = nullptr;
    bool hooksEnabled = true;
    bool flushingLoads = false;
    int building = 0;
    // Lists of objects whose activity changed, one per nesting level of SetActive (an enable hook
    // may activate more), reused so that activating in a steady frame does not allocate.
    std::array<std::vector<Object*>, 8> activationScratch;
    int activationDepth = 0;
    long delayedPass = 0;
    bool inDelayedPass = false;
};

}  // namespace eng

#include "platform/core/Object.h"

namespace eng {
template <typename T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (auto& scene : scenes)
        for (Object* root : scene->Roots())
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <typename T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (auto& scene : scenes)
        for (Object* root : scene->Roots()) root->GetComponentsInChildren(out, includeInactive);
}
}  // namespace eng
