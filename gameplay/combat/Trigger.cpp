/*
 * Filters physics reports by the other object's layer and passes the rest on. A report that passes
 * goes first to the code callbacks, with the collider or contact as argument, then to the
 * configured calls, which get none. Only trigger entries can be cut off after the first;
 * isTriggered holds that state, and nothing here resets it.
 */
#include "gameplay/combat/Trigger.h"

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Physics.h"

namespace Tarvo {

void Trigger::Describe(eng::TypeBuilder<Trigger>& t) {
    t.Field("masksToCheck", &Trigger::masksToCheck)
        .Field("triggerOnce", &Trigger::triggerOnce)
        .Field("onEnter", &Trigger::onEnter)
        .Field("onStay", &Trigger::onStay)
        .Field("onExit", &Trigger::onExit);
}

bool Trigger::Relays(const eng::Collider& other) const {
    // The layer tested is that of the collider's own object, not of a parent.
    return masksToCheck.Contains(other.GetObject().Layer());
}

void Trigger::OnTriggerEnter(eng::Collider& other) {
    // An entry from an unchosen layer returns before the switch is set, so it does not use up a
    // once-only trigger.
    if (isTriggered || !Relays(other)) return;
    OnEnter.Invoke(other);
    onEnter.Invoke();
    // Without triggerOnce the flag stays false, so IsTriggered() does not tell whether anything
    // has entered.
    if (triggerOnce) isTriggered = true;
}

// Stays and exits ignore the once-only switch: a spent trigger still relays them.
void Trigger::OnTriggerStay(eng::Collider& other) {
    if (!Relays(other)) return;
    OnStay.Invoke(other);
    onStay.Invoke();
}

void Trigger::OnTriggerExit(eng::Collider& other) {
    if (!Relays(other)) return;
    OnExit.Invoke(other);
    onExit.Invoke();
}

void SphereTrigger::Describe(eng::TypeBuilder<SphereTrigger>& t) {
    t.Base<Trigger>();
}

void SphereTrigger::OnCreate() {
    sphereCol = GetObject().GetComponent<eng::SphereCollider>();
}

void CollisionCheck::Describe(eng::TypeBuilder<CollisionCheck>& t) {
    t.Field("masksToCheck", &CollisionCheck::masksToCheck)
        .Field("onEnter", &CollisionCheck::onEnter)
        .Field("onStay", &CollisionCheck::onStay)
        .Field("onExit", &CollisionCheck::onExit);
}

void CollisionCheck::OnContactEnter(const eng::Contact& contact) {
    if (!masksToCheck.Contains(contact.Other().Layer())) return;
    OnEnter.Invoke(contact);
    onEnter.Invoke();
}

void CollisionCheck::OnContactStay(const eng::Contact& contact) {
    if (!masksToCheck.Contains(contact.Other().Layer())) return;
    OnStay.Invoke(contact);
    onStay.Invoke();
}

void CollisionCheck::OnContactExit(const eng::Contact& contact) {
    if (!masksToCheck.Contains(contact.Other().Layer())) return;
    OnExit.Invoke(contact);
    onExit.Invoke();
}

void CollisionTrigger::Describe(eng::TypeBuilder<CollisionTrigger>& t) {
    // Adds nothing of its own: the filter, the callbacks and the fields are those of the base.
    t.Base<CollisionCheck>();
}

}  // namespace Tarvo
