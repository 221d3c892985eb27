/*
 * Runs a world of objects and components. Frame advances the clocks, then runs first frames,
 * physics steps, updates, delayed calls and systems in a fixed order, and flushes destruction and
 * scene loads before the render systems. Destroy and LoadScene only queue work, which the flush
 * carries out, so hooks can call them while the trees are being walked. Hooks may also enable,
 * disable or schedule things in mid-walk, so entries are blanked rather than erased, loops go by
 * index, and queues are swapped out before they are worked through. Handles find objects by world
 * serial, slot index and generation instead of by pointer.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"

namespace eng {

// ---------------------------------------------------------------- clocks

World* World::current = nullptr;

// Deltas and delays are floats summed into double clocks: a 0.3 s delay after three 0.1f frames
// must count as due, so "due" allows for float rounding (far below any frame).
constexpr double kClockTolerance = 1e-5;

World& World::Current() {
    assert(current && "World::Current() while no world exists");
    return *current;
}
bool World::HasCurrent() {
    return current != nullptr;
}

float Time::DeltaTime() {
    return World::Current().TimeData().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return World::Current().TimeData().unscaledDeltaTime;
}
double Time::GameTime() {
    return World::Current().TimeData().gameTime;
}
double Time::RealTime() {
    return World::Current().TimeData().realTime;
}
long Time::FrameCount() {
    return World::Current().TimeData().frameCount;
}
bool Time::Paused() {
    return World::Current().TimeData().paused;
}
void Time::SetPaused(bool paused) {
    World::Current().TimeData().paused = paused;
}
float Time::TimeScale() {
    return World::Current().TimeData().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, so the scale alone cannot make game time run backwards.
    World::Current().TimeData().timeScale = std::max(0.0f, scale);
}
float Time::FixedDeltaTime() {
    return World::Current().TimeData().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float step) {
    // A step of 0 switches physics off: Frame then skips the step loop and empties the
    // accumulator.
    World::Current().TimeData().fixedDeltaTime = std::max(0.0f, step);
}
double Time::TimeSinceSceneLoad() {
    // The mark moves on single-mode loads only; a scene loaded additively does not restart this
    // time.
    auto& t = World::Current().TimeData();
    return t.gameTime - t.sceneLoadGameTime;
}
float Time::MaximumDeltaTime() {
    return World::Current().TimeData().maxDeltaTime;
}
void Time::SetMaximumDeltaTime(float cap) {
    World::Current().TimeData().maxDeltaTime = cap;
}

Object* Scene::FindRoot(std::string_view rootName) const {
    for (Object* r : roots)
        if (r->Name() == rootName && !r->IsDestroyed()) return r;
    return nullptr;
}

// ---------------------------------------------------------------- construction

namespace {
// Worlds alive, oldest first: when the current one goes (a content check's scratch world, a test's
// second world), the newest of the others becomes current again.
std::vector<World*>& LiveWorlds() {
    // A local static is built on first use, so a world made before main() still finds the list
    // ready.
    static std::vector<World*> worlds;
    return worlds;
}
}  // namespace

std::size_t World::NextServiceIndex() {
    // Each call gives out a new number, also when two threads ask at once.
    static std::atomic<std::size_t> next{0};
    return next++;
}

void World::ForgetContent(const ContentLibrary* library) {
    // Worlds that used this library are left with none, so FlushSceneLoads warns about a later
    // load instead of following a dangling pointer.
    for (World* world : LiveWorlds())
        if (world->content == library) world->content = nullptr;
}

World::World() {
    // Serial numbers start at 1 and are never reused, so a handle of a world that has gone finds none.
    static std::uint32_t lastSerial = 0;
    serial = ++lastSerial;
    LiveWorlds().push_back(this);
    current = this;
    Reserve(1024, 4096);
}

World::~World() {
    // Teardown hooks see this world; then the one that was current before, if it was another.
    World* previous = current;
    current = this;
    // Run while this world is current, since the hooks may read Time, which goes through
    // World::Current().
    UnloadAllScenes();
    // Services go after the scenes (components tear down through them), newest first.
    while (!services.empty()) {
        // A service's teardown may look another up: it finds only those still there.
        serviceByType.clear();
        services.pop_back();
    }
    serviceByType.clear();
    // Then the world's own values: a service's teardown may still reach one.
    locals.Clear();
    CallbackGarbage::Collect();
    std::erase(LiveWorlds(), this);
    // With A, B and C alive and C current, destroying C makes B current; destroying A while B is
    // current leaves B. The list must lose this world first, or back() could return it.
    current = previous && previous != this ? previous : LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

void World::Reserve(int delayedCalls, int componentCount) {
    // Counts the slots already there, so a second call with a smaller number adds none. FreeSlot
    // is what links each new slot into the free list.
    while (static_cast<int>(slots.size()) < delayedCalls) {
        slots.emplace_back();
        FreeSlot(static_cast<int>(slots.size()) - 1);
    }
    for (auto& list : phaseLists) list.items.reserve(static_cast<size_t>(componentCount));
    for (auto& list : activationScratch) list.reserve(256);
    pendingStarts.reserve(static_cast<size_t>(componentCount));
    for (auto* list : {&destroyQueue, &objectBatch, &teardownObjects, &teardownStack}) list->reserve(256);
    componentDestroyQueue.reserve(256);
    componentBatch.reserve(256);
    timedDestroys.reserve(256);
    // A slot for every object and component: a floor's scenes and pools fit with room to spare.
    handles.Reserve(static_cast<size_t>(componentCount) * 4);
}

// The returned reference stays valid when more scenes are added, because the vector holds pointers
// and the scenes themselves do not move.
Scene& World::CreateScene(std::string name, int buildIndex) {
    auto scene = std::make_unique<Scene>();
    scene->name = std::move(name);
    scene->buildIndex = buildIndex;
    scenes.push_back(std::move(scene));
    return *scenes.back();
}

Scene* World::FindScene(std::string_view name) const {
    for (auto& s : scenes)
        if (s->name == name) return s.get();
    return nullptr;
}

// A parent decides the scene, and the `scene` argument then counts for nothing. Without either,
// the object becomes a root of the first scene, which is made if there is none. The tree owns the
// object from here on; DeleteTree frees it.
Object& World::CreateObject(std::string name, Object* parent, Scene* scene) {
    Object* o = new Object(*this, std::move(name));
    IssueHandle(*o);
    if (parent) {
        o->parent = parent;
        o->scene = parent->scene;
        // A child made under an inactive parent starts inactive in the hierarchy, so its hooks
        // wait until the parent is switched on.
        o->activeInHierarchy = parent->activeInHierarchy;
        parent->children.push_back(o);
    } else {
        if (!scene) scene = scenes.empty() ? &CreateScene("Default") : scenes.front().get();
        o->scene = scene;
        scene->roots.push_back(o);
    }
    return *o;
}

// ---------------------------------------------------------------- hooks and activation

void World::RunCreate(Component& c) {
    if (c.created || c.destroyed) return;
    // Set before the hook, so a hook that activates its own object again does not run creation
    // twice. It is also set with hooks off, since EnableIfReady asks for it.
    c.created = true;
    if (hooksEnabled) c.OnCreate();
}

void World::EnableIfReady(Component& c) {
    // A component goes live only when it is enabled, created and on an object active in the
    // hierarchy. Callers may therefore try it freely: a call that comes too early or a second time
    // does nothing.
    if (c.live || c.destroyed || !c.enabled || !c.created || !c.object->activeInHierarchy) return;
    c.live = true;
    // List 0 is for updates, 1 for physics steps and 2 for after-updates. Frame passes the same
    // numbers to RunPhase, so both places must change together.
    if (c.phases & phase::Update) PhaseAdd(0, c);
    if (c.phases & phase::PhysicsStep) PhaseAdd(1, c);
    if (c.phases & phase::AfterUpdate) PhaseAdd(2, c);
    // `started` outlives disabling, so OnFirstFrame comes once in a component's life and not at
    // each enabling. The slot check keeps it from being queued twice.
    if (!c.started && c.pendingStartSlot < 0) {
        c.pendingStartSlot = static_cast<int>(pendingStarts.size());
        pendingStarts.push_back(&c);
    }
    if (hooksEnabled) c.OnEnable();
}

// Undoes EnableIfReady. The stored slot numbers let it blank the entries without a search, and
// blanking keeps the other indices right while a list is being walked.
void World::DisableIfLive(Component& c) {
    if (!c.live) return;
    c.live = false;
    for (int i = 0; i < 3; ++i)
        if (c.phaseSlot[i] >= 0) PhaseRemove(i, c);
    if (c.pendingStartSlot >= 0) {
        // A component disabled before its first frame loses its place; `started` is still false,
        // so enabling it queues it again.
        pendingStarts[static_cast<size_t>(c.pendingStartSlot)] = nullptr;
        c.pendingStartSlot = -1;
    }
    if (hooksEnabled) c.OnDisable();
}

// Activity is checked again before each component because an earlier hook may have switched the
// object off, and the loops go by index because a hook may add components to the object.
void World::ActivateObjects(const std::vector<Object*>& objects) {
    // All creation hooks of the newly active objects first, then their enable hooks. While a tree is
    // being built (a template copy switched on by its copy), its new components wait for
    // ActivateNewTrees, when every reference of the file is set.
    if (building == 0)
        for (Object* o : objects)
            for (size_t i = 0; i < o->components.size(); ++i)
                if (o->activeInHierarchy) RunCreate(*o->components[i]);
    // Runs during building as well: components created earlier are enabled here, while new ones
    // are turned away by EnableIfReady because they are not yet created.
    for (Object* o : objects)
        for (size_t i = 0; i < o->components.size(); ++i)
            if (o->activeInHierarchy) EnableIfReady(*o->components[i]);
}

// Hooks run from here may switch other objects on or off and so come back in. Each depth has its
// own scratch list, which keeps a nested call from clearing the list its caller is still walking.
void World::ApplyActivityChange(Object& object, bool parentActive) {
    if (activationDepth >= static_cast<int>(activationScratch.size())) {
        // Deeper than any real scene nests activations: a list of its own.
        std::vector<Object*> changed;
        object.UpdateActiveInHierarchy(parentActive, changed);
        if (changed.empty()) return;
        if (object.activeInHierarchy)
            ActivateObjects(changed);
        else
            DeactivateObjects(changed);
        return;
    }
    std::vector<Object*>& changed = activationScratch[static_cast<size_t>(activationDepth++)];
    changed.clear();
    object.UpdateActiveInHierarchy(parentActive, changed);
    if (!changed.empty()) {
        // The whole list goes one way, as every change below the object follows from the object's
        // own new state.
        if (object.activeInHierarchy)
            ActivateObjects(changed);
        else
            DeactivateObjects(changed);
    }
    changed.clear();
    --activationDepth;
}

void World::DeactivateObjects(const std::vector<Object*>& objects) {
    for (Object* o : objects)
        for (size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            // A disable hook that ran earlier in this loop may have switched the object on again;
            // its components then stay live and keep their calls.
            if (o->activeInHierarchy) continue;
            DisableIfLive(c);
            // Done for components that were not live too, since one may have scheduled calls while
            // disabled.
            CancelOwnedBy(&c);
        }
}

void World::ActivateNewTree(Object& root) {
    ActivateNewTrees({&root});
}

void World::ActivateNewTrees(const std::vector<Object*>& roots) {
    std::vector<Object*> objects;
    std::vector<Object*> stack;
    // Every component of the new trees, active or not, makes its room first.
    if (hooksEnabled) {
        // Order does not matter in this walk, and inactive objects are entered as well; the second
        // walk below does neither.
        for (Object* root : roots) stack.push_back(root);
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            if (o->IsDestroyed()) continue;
            for (size_t i = 0; i < o->components.size(); ++i) o->components[i]->OnPrepare();
            for (Object* child : o->children) stack.push_back(child);
        }
        // Behaviours switch their mode lists (Clear, then Add) many at a time.
        Action::ReserveSpares();
    }
    // One pass over every root, so the creation hooks of a whole scene run before any enable hook.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) stack.push_back(*root);
    // Roots and children are pushed in reverse so that they come off the stack in their listed
    // order. For a root with children A and B, B is pushed first, so A and all below it come
    // before B.
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        // Nothing under an inactive object can be active in the hierarchy, so the whole branch is
        // left out.
        if (!o->activeInHierarchy || o->IsDestroyed()) continue;
        objects.push_back(o);
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) stack.push_back(*it);
    }
    ActivateObjects(objects);
}

// ---------------------------------------------------------------- phase lists

void World::PhaseAdd(int list, Component& c) {
    PhaseList& p = phaseLists[list];
    // The component remembers its place, so PhaseRemove can go straight to it; whoever moves an
    // entry must update this number.
    c.phaseSlot[list] = static_cast<int>(p.items.size());
    p.items.push_back(&c);
}

void World::PhaseRemove(int list, Component& c) {
    PhaseList& p = phaseLists[list];
    // Erasing would shift the later entries under a running walk and make their stored slots
    // wrong. The hole stays until PhaseCompact closes it.
    p.items[static_cast<size_t>(c.phaseSlot[list])] = nullptr;
    c.phaseSlot[list] = -1;
    ++p.holes;
}

void World::PhaseCompact(int list) {
    PhaseList& p = phaseLists[list];
    // `iterating` is a count and not a flag, so compaction also waits for an outer walk when walks
    // of one list are nested.
    if (p.holes == 0 || p.iterating > 0) return;
    size_t out = 0;
    for (size_t i = 0; i < p.items.size(); ++i) {
        Component* c = p.items[i];
        if (!c) continue;
        // From A, hole, C the result is A, C: C moves from slot 2 to slot 1 and is told so. The
        // order of the survivors does not change.
        c->phaseSlot[list] = static_cast<int>(out);
        p.items[out++] = c;
    }
    p.items.resize(out);
    p.holes = 0;
}

template <typename Fn>
void World::RunPhase(int list, Fn&& call) {
    // Closes the holes left since the last walk, so `count` covers only entries that are in use
    // now.
    PhaseCompact(list);
    PhaseList& p = phaseLists[list];
    ++p.iterating;
    // Components enabled during the walk wait for the next one.
    size_t count = p.items.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = p.items[i];
        // An entry is null when its component was disabled during this walk. One that is not yet
        // started is skipped, so no phase hook runs before OnFirstFrame.
        if (c && c->started) call(*c);
    }
    --p.iterating;
    PhaseCompact(list);
}

void World::RunPendingStarts() {
    // Walks the list as it grows: a first frame that enables another component starts it too.
    for (size_t i = 0; i < pendingStarts.size(); ++i) {
        Component* c = pendingStarts[i];
        if (!c) continue;
        // Taken off the list before the hook runs; if the hook disables its own component,
        // DisableIfLive finds no slot left to blank.
        pendingStarts[i] = nullptr;
        c->pendingStartSlot = -1;
        if (!c->live) continue;
        c->started = true;
        if (hooksEnabled) c->OnFirstFrame();
    }
    pendingStarts.clear();
}

// ---------------------------------------------------------------- frame

void World::Frame(float realDelta) {
    current = this;
    time.unscaledDeltaTime = realDelta;
    // The cap limits game time only. With a cap of 0.25, a real delta of 0.5 at scale 1 advances
    // gameTime by 0.25 and realTime by 0.5. While paused the delta is 0, yet updates still run and
    // frames still count.
    float scaled = time.paused ? 0.0f : std::min(realDelta * time.timeScale, time.maxDeltaTime);
    time.deltaTime = scaled;
    time.gameTime += scaled;
    time.realTime += realDelta;
    ++time.frameCount;

    RunPendingStarts();
    float step = time.fixedDeltaTime;
    if (step > 0.0f && scaled > 0.0f) {
        // The remainder carries over. With a step of 0.02 and frames of 0.05, the first frame runs
        // two steps and keeps 0.01, and the second starts from 0.06 and runs three.
        time.physicsAccumulator += scaled;
        // Enough for the longest frame the delta cap lets through (1/3 s of 0.02 s steps).
        constexpr int kMaxStepsPerFrame = 20;
        int steps = 0;
        // A small tolerance so 0.02 s steps of 0.02 s frames do not drift into skipped steps.
        while (time.physicsAccumulator >= step * 0.9999f && steps < kMaxStepsPerFrame) {
            time.physicsAccumulator -= step;
            // Hooks that read Time::DeltaTime() in a physics step get the step length; the frame's
            // own delta is put back after the loop.
            time.deltaTime = step;
            RunPhase(1, [](Component& c) { c.OnPhysicsStep(); });
            RunSystems(SystemPhase::Physics, step);
            ++steps;
        }
        // At the limit the backlog is dropped, so a slow frame does not burden the next. With a
        // step of 0.01 and a delta of 0.33, 20 steps run and the remaining 0.13 is lost.
        if (steps == kMaxStepsPerFrame) time.physicsAccumulator = 0.0f;
        time.deltaTime = scaled;
    } else if (step <= 0.0f) {
        time.physicsAccumulator = 0.0f;
    }

    // Components enabled during the physics steps get their first frame here, in time for the
    // update that follows.
    RunPendingStarts();
    RunPhase(0, [](Component& c) { c.OnUpdate(); });
    // Comes after the updates, so a call scheduled in OnUpdate with no delay still runs in the
    // same frame.
    RunDelayedCalls();
    RunSystems(SystemPhase::Animation, scaled);
    RunSystems(SystemPhase::Tweens, scaled);
    RunPhase(2, [](Component& c) { c.OnAfterUpdate(); });
    RunSystems(SystemPhase::LateSystems, scaled);
    // Objects destroyed in this frame are gone, and queued scenes are loaded, before the render
    // systems run.
    FlushEndOfFrame();
    RunSystems(SystemPhase::Render, scaled);
    CallbackGarbage::Collect();
}

void World::AddSystem(SystemPhase phase, const void* owner, SystemFn fn) {
    // Systems of one phase run in the order they were added. The owner serves only as the key for
    // RemoveSystems.
    systems[static_cast<int>(phase)].push_back({owner, std::move(fn)});
}

void World::RemoveSystems(const void* owner) {
    // An owner may have systems in several phases; all of them go at once.
    for (auto& list : systems)
        std::erase_if(list, [owner](const SystemEntry& e) { return e.owner == owner; });
}

void World::RunSystems(SystemPhase phase, float delta) {
    auto& list = systems[static_cast<int>(phase)];
    for (size_t i = 0; i < list.size(); ++i) list[i].fn(delta);
}

void World::NotifyApplicationPause(bool paused) {
    CurrentScope scope(*this);
    // Every live component hears it, with or without per-frame work; a snapshot, since a handler
    // may change the trees.
    std::vector<Component*> live;
    for (auto& scene : scenes)
        for (Object* root : scene->roots) root->GetComponentsInChildren(live);
    // An earlier handler may have disabled this one, so it is checked again. Destroying from a
    // handler only queues the component, which keeps the pointer in the snapshot valid.
    for (Component* c : live)
        if (c->live) c->OnApplicationPause(paused);
}

void World::NotifyApplicationQuit() {
    CurrentScope scope(*this);
    std::vector<Component*> live;
    for (auto& scene : scenes)
        for (Object* root : scene->roots) root->GetComponentsInChildren(live);
    for (Component* c : live)
        if (c->live) c->OnApplicationQuit();
}

// ---------------------------------------------------------------- delayed calls

int World::AllocateSlot() {
    // Grows only when the free list is empty. Growth may move the slot array, so a reference to a
    // slot must not be held across this call.
    if (freeSlot < 0) {
        slots.emplace_back();
        FreeSlot(static_cast<int>(slots.size()) - 1);
    }
    int index = freeSlot;
    freeSlot = slots[static_cast<size_t>(index)].nextFree;
    // The slot counts as live from here, although `active` is still false; the caller must set it,
    // or FreeSlot will not take the count back.
    ++liveSlots;
    return index;
}

void World::FreeSlot(int index) {
    DelayedSlot& s = slots[static_cast<size_t>(index)];
    // Slots that are only being added to the free list are not active and must not lower the
    // counts.
    if (s.active) {
        --liveSlots;
        if (s.owner) --s.owner->delayedCallCount;
    }
    s.active = false;
    s.owner = nullptr;
    s.fn.Reset();
    s.routine.Reset();
    // Makes old handles stale. A handle to slot 5 at generation 3 no longer matches once the slot
    // is freed and stands at 4, even if another call has taken the slot since.
    ++s.generation;
    s.nextFree = freeSlot;
    freeSlot = index;
}

double World::ClockNow(Clock clock) const {
    switch (clock) {
        case Clock::Game:
            return time.gameTime;
        case Clock::Real:
            return time.realTime;
        case Clock::Frames:
            // On this clock a delay is a number of frames: a delay of 2 given in frame 10 is due
            // in frame 12.
            return static_cast<double>(time.frameCount);
    }
    return time.gameTime;
}

DelayedCallHandle World::Schedule(Component* owner, InplaceFunction<void()> fn, float delay, Clock clock) {
    int index = AllocateSlot();
    DelayedSlot& s = slots[static_cast<size_t>(index)];
    s.owner = owner;
    s.fn = std::move(fn);
    s.clock = clock;
    s.due = ClockNow(clock) + static_cast<double>(delay);
    s.active = true;
    s.isRoutine = false;
    // A call made from within a delayed pass waits for the next one, even with no delay. Otherwise
    // it would run now or later depending on whether its slot lies ahead of the walk.
    s.passStamp = inDelayedPass ? delayedPass : -1;
    if (owner) ++owner->delayedCallCount;
    return {static_cast<std::uint32_t>(index), s.generation};
}

DelayedCallHandle World::ScheduleRoutine(Component* owner, InplaceFunction<bool(float)> step, Clock clock) {
    int index = AllocateSlot();
    DelayedSlot& s = slots[static_cast<size_t>(index)];
    s.owner = owner;
    s.routine = std::move(step);
    s.clock = clock;
    // Not used for a routine, which is stepped in every pass until it returns false.
    s.due = 0;
    s.active = true;
    s.isRoutine = true;
    s.passStamp = inDelayedPass ? delayedPass : -1;
    if (owner) ++owner->delayedCallCount;
    return {static_cast<std::uint32_t>(index), s.generation};
}

void World::Cancel(DelayedCallHandle& handle) {
    if (!handle.Valid() || handle.index >= slots.size()) return;
    DelayedSlot& s = slots[handle.index];
    // The generation check keeps a stale handle from cancelling a later call in the same slot. The
    // handle is cleared either way, so cancelling twice does no harm.
    if (s.active && s.generation == handle.generation) FreeSlot(static_cast<int>(handle.index));
    handle = {};
}

void World::CancelOwnedBy(Component* owner) {
    // The owner's count saves a walk over all the slots when it has no calls, and ends the loop
    // below as soon as the last one is freed, since FreeSlot lowers it.
    if (!owner || owner->delayedCallCount == 0) return;
    for (size_t i = 0; i < slots.size() && owner->delayedCallCount > 0; ++i)
        if (slots[i].active && slots[i].owner == owner) FreeSlot(static_cast<int>(i));
}

int World::PendingDelayedCalls() const {
    return liveSlots;
}

void World::RunDelayedCalls() {
    if (liveSlots == 0) return;
    ++delayedPass;
    inDelayedPass = true;
    // The size is read anew each time because calls may add slots. Entries are reached by index
    // for the same reason: a reference could dangle after growth.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].active || slots[i].passStamp == delayedPass) continue;
        if (slots[i].isRoutine) {
            // A routine on the game clock is still stepped while the game is paused, with a delta
            // of 0; on the frame clock each pass counts as 1.
            float dt = slots[i].clock == Clock::Game   ? time.deltaTime
                       : slots[i].clock == Clock::Real ? time.unscaledDeltaTime
                                                       : 1.0f;
            std::uint32_t generation = slots[i].generation;
            // The routine may schedule (and so grow the slot array): call it out of its slot, then put
            // it back with its state, unless it was cancelled meanwhile. Moving, not copying, keeps
            // mutable and move-only captures working.
            InplaceFunction<bool(float)> step = std::move(slots[i].routine);
            bool more = step(dt);
            // If the routine cancelled itself, the slot is inactive or has a new generation,
            // perhaps with another call in it. Then neither branch applies and the old routine is
            // simply dropped.
            bool same = slots[i].active && slots[i].generation == generation;
            if (same && more)
                slots[i].routine = std::move(step);
            else if (same)
                FreeSlot(static_cast<int>(i));
            continue;
        }
        if (ClockNow(slots[i].clock) + kClockTolerance < slots[i].due) continue;
        InplaceFunction<void()> fn = std::move(slots[i].fn);
        // Freed before the call, so the function may schedule itself again, and cancelling its own
        // handle from inside finds nothing to cancel.
        FreeSlot(static_cast<int>(i));
        if (fn) fn();
    }
    inDelayedPass = false;
}

// ---------------------------------------------------------------- destruction and scene loads

void World::Destroy(Object& object, float delay) {
    if (object.IsDestroyed()) return;
    if (delay > 0.0f) {
        // Until the time comes the object stays fully alive and its handles stay valid. The time
        // is game time, so a pause holds it back.
        timedDestroys.push_back({&object, time.gameTime + delay});
        return;
    }
    // The object counts as destroyed from now on, though its hooks and its memory wait for the
    // flush. The flag also keeps it from being queued twice.
    object.destroyPending = true;
    RetireHandles(object);
    destroyQueue.push_back(&object);
}

void World::Destroy(Component& component) {
    if (component.destroyed) return;
    // Keeps a second call from queueing the component again, which would delete it twice.
    component.destroyed = true;
    handles.Retire({component.handleIndex, component.handleGeneration});
    componentDestroyQueue.push_back(&component);
}

// Ends a tree's life without freeing it: everything is disabled first, then the destroy hooks run,
// then listeners hear of the objects. Disable hooks thus find the whole tree still undestroyed,
// and DeleteTree can follow later.
void World::TearDown(Object& root) {
    // Borrow the scratch lists so a steady frame that destroys things does not allocate; a nested
    // teardown (a hook that flushes) gets fresh ones.
    std::vector<Object*> objects, stack;
    objects.swap(teardownObjects);
    stack.swap(teardownStack);
    objects.clear();
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        // Already torn down, for instance when a parent and its child were both queued; the hooks
        // must not run again.
        if (o->destroyed) continue;
        o->destroyed = true;
        objects.push_back(o);
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) stack.push_back(*it);
    }
    for (Object* o : objects) {
        handles.Retire({o->handleIndex, o->handleGeneration});
        for (size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            handles.Retire({c.handleIndex, c.handleGeneration});
            DisableIfLive(c);
            CancelOwnedBy(&c);
        }
    }
    for (Object* o : objects)
        for (size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            bool wasCreated = c.created;
            c.destroyed = true;
            // Includes components queued for their own destruction, whose hook has not run yet.
            // One that was never created gets no hook, but the listeners below still hear of it.
            if (wasCreated && hooksEnabled) c.OnDestroy();
            // The destroy hook may have scheduled new calls, which must not outlive their owner.
            CancelOwnedBy(&c);
            OnComponentDestroyed.Invoke(c);
        }
    for (Object* o : objects) OnObjectDestroyed.Invoke(*o);
    // Hands the lists back with the room they have gained, for the next teardown.
    teardownObjects.swap(objects);
    teardownStack.swap(stack);
}

void World::DeleteTree(Object* object) {
    for (Object* child : object->children) DeleteTree(child);
    object->children.clear();
    // Must come before the delete, as it reads the object and its components.
    FreeHandles(*object);
    delete object;
}

void World::FlushDestruction() {
    if (!timedDestroys.empty()) {
        for (size_t i = 0; i < timedDestroys.size();) {
            if (timedDestroys[i].due <= time.gameTime + kClockTolerance) {
                Object* o = timedDestroys[i].object;
                // The next entry moves into place i, so the index stays put after an erase.
                timedDestroys.erase(timedDestroys.begin() + static_cast<long>(i));
                Destroy(*o);
            } else {
                ++i;
            }
        }
    }
    // Hooks run here may destroy more components and objects; go on until both queues are empty.
    while (!componentDestroyQueue.empty() || !destroyQueue.empty()) {
        while (!componentDestroyQueue.empty()) {
            std::vector<Component*> batch;
            batch.swap(componentBatch);
            batch.clear();
            batch.swap(componentDestroyQueue);
            for (Component* c : batch) {
                Object* o = c->object;
                // Its object has been torn down and the component goes with that tree.
                if (o->destroyed) continue;
                c->destroyed = false;  // let the disable hook see a live component
                DisableIfLive(*c);
                c->destroyed = true;
                CancelOwnedBy(c);
                if (c->created && hooksEnabled) c->OnDestroy();
                OnComponentDestroyed.Invoke(*c);
                // Taken off its object before it is deleted, so the object's list holds no freed
                // pointer.
                std::erase(o->components, c);
                FreeHandle(*c);
                delete c;
            }
            batch.clear();
            componentBatch.swap(batch);
        }
        while (!destroyQueue.empty()) {
            std::vector<Object*> batch;
            batch.swap(objectBatch);
            batch.clear();
            // Objects queued by the hooks below land in the emptied queue and form the next batch.
            batch.swap(destroyQueue);
            for (Object* o : batch) TearDown(*o);
            // Components that teardown hooks queued on the dying objects go with them, not later
            // through a freed object.
            std::erase_if(componentDestroyQueue, [](Component* c) { return c->object->destroyed; });
            for (Object* o : batch) {
                if (!o->destroyed) continue;
                // A destroyed ancestor in the same batch deletes this one.
                bool ancestorGoing = false;
                // If a parent and its child were both destroyed this frame, only the parent is
                // deleted here; DeleteTree takes the child, and deleting it separately would free
                // it twice.
                for (Object* p = o->parent; p; p = p->parent)
                    if (std::find(batch.begin(), batch.end(), p) != batch.end()) ancestorGoing = true;
                if (ancestorGoing) continue;
                // Delayed destroys aimed into this tree would later reach freed memory. This must
                // precede the deletion, since the ancestry test reads the objects.
                std::erase_if(timedDestroys, [o](const TimedDestroy& t) {
                    return t.object == o || t.object->IsDescendantOf(o);
                });
                if (o->parent)
                    std::erase(o->parent->children, o);
                else if (o->scene)
                    std::erase(o->scene->roots, o);
                DeleteTree(o);
            }
            batch.clear();
            objectBatch.swap(batch);
        }
    }
}

void World::UnloadAllScenes() {
    // All scenes are torn down before any object is freed, so a destroy hook may still reach
    // objects of another scene.
    for (auto& scene : scenes)
        for (Object* root : scene->roots) TearDown(*root);
    for (auto& scene : scenes) {
        for (Object* root : scene->roots) DeleteTree(root);
        scene->roots.clear();
    }
    scenes.clear();
    // The queues and lists below may hold pointers into the deleted trees. Delayed calls without
    // an owner are not touched and carry on after the unload.
    timedDestroys.clear();
    destroyQueue.clear();
    componentDestroyQueue.clear();
    pendingStarts.clear();
    for (auto& list : phaseLists) {
        list.items.clear();
        list.holes = 0;
    }
}

// A load in single mode replaces every scene, so the loads queued before it would only be torn down
// again (or, loaded additively after it by the first copy's own scenes, be doubled): it replaces them.
void World::LoadScene(std::string name, LoadMode mode) {
    if (mode == LoadMode::Single) loadQueue.clear();
    loadQueue.push_back({std::move(name), -1, mode});
}
void World::LoadScene(int buildIndex, LoadMode mode) {
    if (mode == LoadMode::Single) loadQueue.clear();
    // An empty name tells FlushSceneLoads to look the scene up by its position.
    loadQueue.push_back({"", buildIndex, mode});
}

void World::FlushSceneLoads() {
    // A flush asked for during a load returns at once; the loop already running picks up whatever
    // was queued meanwhile.
    if (flushingLoads) return;
    flushingLoads = true;
    while (!loadQueue.empty()) {
        // Copied and removed before loading, since hooks run by the load may queue further loads
        // or clear the queue.
        QueuedLoad load = loadQueue.front();
        loadQueue.pop_front();
        if (!content) {
            Log::Warning("scene", "no content to load the scene " +
                                      (load.name.empty() ? std::to_string(load.buildIndex) : load.name) +
                                      " from");
            continue;
        }
        std::string name = load.name.empty() ? content->SceneNameAt(load.buildIndex) : load.name;
        // Checked before anything is unloaded, so a position without a scene leaves the present
        // scenes as they are.
        if (name.empty()) {
            Log::Warning("scene",
                         "no scene at position " + std::to_string(load.buildIndex) + " of the scene list");
            continue;
        }
        if (load.mode == LoadMode::Single) {
            UnloadAllScenes();
            time.sceneLoadGameTime = time.gameTime;
        }
        content->LoadScene(*this, name);
        // Carries out destroys queued during the load before the next scene is read.
        FlushDestruction();
    }
    flushingLoads = false;
}

void World::FlushEndOfFrame() {
    CurrentScope scope(*this);
    // Pending destroys go first, so that a load does not meet objects already given up. The settle
    // systems come last, with no time passing.
    FlushDestruction();
    FlushSceneLoads();
    RunSystems(SystemPhase::Settle, 0.0f);
}

// ---------------------------------------------------------------- handles

void World::NoteHandleTableGrowth() const {
    // Past the reservation, making an object allocates: a floor that gets here needs a larger one.
    Log::Debug("world", "the handle table grows past " + std::to_string(handles.Capacity()) + " slots");
}

void World::IssueHandle(Object& object) {
    if (handles.Full()) NoteHandleTableGrowth();
    HandleTable::Issue issue = handles.Add(&object);
    object.handleIndex = issue.index;
    object.handleGeneration = issue.generation;
}

void World::IssueHandle(Component& component) {
    if (handles.Full()) NoteHandleTableGrowth();
    // Stored as a pointer to the base Component, the type that ResolveComponent casts back to.
    HandleTable::Issue issue = handles.Add(&component);
    component.handleIndex = issue.index;
    component.handleGeneration = issue.generation;
}

// Covers the whole tree at the moment of Destroy, so handles to children do not wait for the flush
// either.
void World::RetireHandles(Object& root) {
    handles.Retire({root.handleIndex, root.handleGeneration});
    for (Component* c : root.components) handles.Retire({c->handleIndex, c->handleGeneration});
    for (Object* child : root.children) RetireHandles(*child);
}

void World::FreeHandles(Object& object) {
    for (Component* c : object.components) FreeHandle(*c);
    handles.Free({object.handleIndex, object.handleGeneration});
    object.handleIndex = HandleTable::kNoSlot;
}

void World::FreeHandle(Component& component) {
    handles.Free({component.handleIndex, component.handleGeneration});
    // Marks that no slot is held any more, as the table may give the freed one to another object.
    component.handleIndex = HandleTable::kNoSlot;
}

void World::Reissue(Object& root) {
    if (root.IsDestroyed()) return;
    // Both numbers are stored again, as either may change; handles taken earlier still carry the
    // former pair. Destroyed objects, with all below them, and destroyed components are passed
    // over.
    HandleTable::Issue issue = handles.Reissue({root.handleIndex, root.handleGeneration});
    root.handleIndex = issue.index;
    root.handleGeneration = issue.generation;
    for (Component* c : root.components) {
        if (c->destroyed) continue;
        issue = handles.Reissue({c->handleIndex, c->handleGeneration});
        c->handleIndex = issue.index;
        c->handleGeneration = issue.generation;
    }
    for (Object* child : root.children) Reissue(*child);
}

World* World::FromSerial(std::uint32_t number) {
    // Tried first, as it spares the walk in the usual case of a handle into the current world.
    if (current && current->serial == number) return current;
    for (World* w : LiveWorlds())
        if (w->serial == number) return w;
    return nullptr;
}

Object* ResolveObject(const HandleId& id) {
    World* world = World::FromSerial(id.world);
    // The cast relies on the id having been issued for an object. An id from HandleIdOf belongs in
    // ResolveComponent, since both kinds share one table.
    return world ? static_cast<Object*>(world->handles.Resolve(id.index, id.generation)) : nullptr;
}

Component* ResolveComponent(const HandleId& id) {
    World* world = World::FromSerial(id.world);
    return world ? static_cast<Component*>(world->handles.Resolve(id.index, id.generation)) : nullptr;
}

ObjectHandle::ObjectHandle(const Object* object) {
    if (object) id = {object->world->Serial(), object->handleIndex, object->handleGeneration};
}

HandleId HandleIdOf(const Component& component) {
    // A component not yet on an object has no world to take a serial from, so its id is an empty
    // one.
    if (!component.object) return {};
    return {component.object->GetWorld().Serial(), component.handleIndex, component.handleGeneration};
}

}  // namespace eng
