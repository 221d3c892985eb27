#pragma once
// Pointer events of the UI. Each frame the EventSystem (a per-world service, SystemPhase::Animation:
// after the OnUpdate hooks and delayed calls, before tweens) reads the primary pointer: on a touch
// down it finds the topmost raycast target under the finger and sends pointer-down to the nearest
// PointerEventTrigger on that element or above it; on the lift it sends pointer-up to the trigger
// that got the down, wherever the finger is then. A trigger under a non-interactable group gets
// nothing, but still stops the pointer from reaching what lies beneath.

#include "platform/core/CallList.h"
#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/core/World.h"

namespace eng {

class Graphic;

struct PointerEventData {
    Vec3 position{};                // pixels from the bottom left
    Object* pressTarget = nullptr;  // the raycast target that took the down
};

// Receives pointer-down and pointer-up. Subclasses override the handlers and call the base first,
// which runs the designer's call lists.
// Content: {"type": "PointerEventTrigger", "onPointerDown": [...], "onPointerUp": [...]}
class PointerEventTrigger : public Component {
public:
    static void Describe(TypeBuilder<PointerEventTrigger>& t);

    CallList onPointerDown;
    CallList onPointerUp;

    virtual void OnPointerDown(const PointerEventData& data);
    virtual void OnPointerUp(const PointerEventData& data);

    void OnDisable() override;
};

class EventSystem : public WorldService {
public:
    explicit EventSystem(World& world);
    ~EventSystem() override;

    static EventSystem& Of(World& world) { return world.GetService<EventSystem>(); }

    // Reads this frame's pointer edges and sends the events; the world calls it once per frame.
    void Process();
    // The trigger holding the current press, if any.
    PointerEventTrigger* Pressed() const { return pressed; }
    // Whether the pointer is over a raycast target now.
    bool IsPointerOverUi() const;
    // A touch that began this frame and is not on the UI (a button, a menu): one for the game.
    bool PointerDownOutsideUi() const { return Input::PointerDown() && !IsPointerOverUi(); }
    // A trigger that goes away no longer holds the press.
    void Forget(PointerEventTrigger& trigger);

private:
    World& world;
    PointerEventTrigger* pressed = nullptr;
    PointerEventData pressData;
};

}  // namespace eng
