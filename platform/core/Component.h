#pragma once
// Components and their hooks.
//
// Hook order (all on the main thread):
//   OnPrepare     once, when its loaded tree (a scene or a template's copy) is built, whether its
//                 object is active or not, before any other hook. For making room only (no other
//                 component may be ready): an object first shown in the middle of a play then
//                 allocates nothing.
//   OnCreate      once, when the object is first active in the hierarchy (after the whole loaded
//                 tree exists, so references between objects of one file are set).
//   OnEnable      each time the component becomes active and enabled; runs before the call that
//                 activates returns. All OnCreate hooks of a loaded tree run before its OnEnable hooks.
//   OnFirstFrame  once, before the component's first physics step or frame update.
//   OnPhysicsStep each physics step (Time::DeltaTime() is then the fixed step).
//   OnUpdate      each frame.
//   OnAfterUpdate each frame, after delayed calls and tweens.
//   OnDisable     each time it stops being active and enabled, at once; a component's delayed calls
//                 and routines are dropped when its object is deactivated or destroyed.
//   OnDestroy     once, in the end-of-frame flush, after OnDisable.
// Physics reports arrive after each physics step, valid during that step only.
// A phase visits only the components whose class overrides that phase's hook.

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/InplaceFunction.h"

namespace eng {

class Object;
class World;
class Collider;
struct Contact;
struct HandleId;

enum class Clock : std::uint8_t { Game, Real, Frames };

// A pending delayed call or routine; invalid once it has run or was dropped.
struct DelayedCallHandle {
    std::uint32_t index = 0xFFFFFFFFu;
    std::uint32_t generation = 0;
    bool Valid() const { return index != 0xFFFFFFFFu; }
};

namespace phase {
enum : std::uint32_t {
    Update = 1u << 0,
    PhysicsStep = 1u << 1,
    AfterUpdate = 1u << 2,
    FirstFrame = 1u << 3,
};
}

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object& GetObject() const { return *object; }
    World& GetWorld() const;

    bool Enabled() const { return enabled; }
    bool IsDestroyed() const { return destroyed; }
    void SetEnabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return started; }
    // The registered type name ("" for types made in code only).
    const std::string& TypeName() const;

    // Delayed calls and routines owned by this component (dropped on deactivation or destruction).
    // `delay` is in seconds of the clock (frames for Clock::Frames).
    DelayedCallHandle WaitToExecute(InplaceFunction<void()> function, float delay, Clock clock = Clock::Game);
    // Calls `step(dt)` every frame with the clock's delta until it returns false.
    DelayedCallHandle StartRoutine(InplaceFunction<bool(float)> step, Clock clock = Clock::Game);
    void CancelDelayedCall(DelayedCallHandle& handle);
    void CancelAllDelayedCalls();

    // Hooks. Derived classes override what they need and call the base first.
    virtual void OnPrepare() {}
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnUpdate() {}
    virtual void OnAfterUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnContactEnter(const Contact& /*contact*/) {}
    virtual void OnContactStay(const Contact& /*contact*/) {}
    virtual void OnContactExit(const Contact& /*contact*/) {}

    // Phases whose hooks the concrete class overrides.
    template <typename T>
    static constexpr std::uint32_t PhasesOf() {
        std::uint32_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) m |= phase::Update;
        if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
            m |= phase::PhysicsStep;
        if constexpr (!std::is_same_v<decltype(&T::OnAfterUpdate), void (Component::*)()>)
            m |= phase::AfterUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnFirstFrame), void (Component::*)()>)
            m |= phase::FirstFrame;
        return m;
    }

private:
    friend class Object;
    friend class World;
    friend HandleId HandleIdOf(const Component& component);

    Object* object = nullptr;
    const struct TypeDesc* typeDesc = nullptr;
    std::uint32_t phases = 0;
    int phaseSlot[3] = {-1, -1, -1};
    int pendingStartSlot = -1;
    int delayedCallCount = 0;
    bool enabled = true;
    bool created = false;
    bool started = false;
    bool live = false;  // OnEnable ran and OnDisable has not
    bool destroyed = false;
    // This component's slot in the world's handle table (see Handle.h).
    std::uint32_t handleIndex = 0xFFFFFFFFu;
    std::uint32_t handleGeneration = 0;
};

}  // namespace eng
