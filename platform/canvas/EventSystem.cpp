/*
 * Turns the pointer's down and up edges into calls on a single trigger per press. Process runs in
 * the world's Animation phase, asks CanvasService for the graphic under the pointer, climbs to the
 * nearest active trigger and holds it in `pressed` until the lift. A trigger disabled in between
 * is dropped through Forget and gets no up.
 */
#include "platform/canvas/EventSystem.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void PointerEventTrigger::Describe(TypeBuilder<PointerEventTrigger>& t) {
    t.Field("onPointerDown", &PointerEventTrigger::onPointerDown)
        .Field("onPointerUp", &PointerEventTrigger::onPointerUp);
}

void PointerEventTrigger::OnPointerDown(const PointerEventData&) {
    onPointerDown.Invoke();
}
void PointerEventTrigger::OnPointerUp(const PointerEventData&) {
    onPointerUp.Invoke();
}

void PointerEventTrigger::OnDisable() {
    if (EventSystem* events = GetWorld().FindService<EventSystem>()) events->Forget(*this);
}

EventSystem::EventSystem(World& w) : world(w) {
    world.AddSystem(SystemPhase::Animation, this, [this](float) { Process(); });
}

EventSystem::~EventSystem() {
    world.RemoveSystems(this);
}

void EventSystem::Forget(PointerEventTrigger& trigger) {
    if (pressed == &trigger) pressed = nullptr;
}

bool EventSystem::IsPointerOverUi() const {
    CanvasService* canvases = world.FindService<CanvasService>();
    return canvases && canvases->Raycast(Input::PointerPosition()) != nullptr;
}

void EventSystem::Process() {
    CanvasService* canvases = world.FindService<CanvasService>();
    if (Input::PointerDown() && canvases) {
        bool interactable = true;
        Graphic* target = canvases->Raycast(Input::PointerPosition(), &interactable);
        PointerEventTrigger* handler = nullptr;
        // A hit in a non-interactable group leaves the handler null, so the press is recorded
        // without a receiver.
        if (target && interactable)
            for (Object* o = &target->GetObject(); o && !handler; o = o->Parent())
                if (auto* t = o->GetComponent<PointerEventTrigger>(); t && t->IsActiveAndEnabled())
                    handler = t;
        // Stored before the handler runs: if the handler disables its own trigger, Forget can
        // still clear it.
        pressed = handler;
        pressData = {Input::PointerPosition(), target ? &target->GetObject() : nullptr};
        if (handler) handler->OnPointerDown(pressData);
    }
    // Not an else, so a tap that starts and ends within one frame sends both events, down first.
    if (Input::PointerUp() && pressed) {
        // To the element that took the down, wherever the finger is lifted.
        PointerEventTrigger* handler = pressed;
        pressed = nullptr;
        // A copy of the press, so the up event still names the original press target and only the
        // position is new.
        PointerEventData up = pressData;
        up.position = Input::PointerPosition();
        handler->OnPointerUp(up);
    }
}

}  // namespace eng
