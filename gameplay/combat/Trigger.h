#pragma once
// Relays of physics reports for level objects: reports whose other object is not on one of the chosen
// layers are dropped; the rest go to code that registered on the component and then to the calls
// the level designer configured. Trigger relays overlaps of a trigger volume (optionally only its
// first entry); CollisionCheck and CollisionTrigger relay solid contacts.

#include "platform/core/CallList.h"
#include "platform/core/Callbacks.h"
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class SphereCollider;
}

namespace Tarvo {

class Trigger : public eng::Component {
public:
    eng::CallbackList<eng::Collider&> OnEnter;
    eng::CallbackList<eng::Collider&> OnStay;
    eng::CallbackList<eng::Collider&> OnExit;

    bool IsTriggered() const { return isTriggered; }

    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    static void Describe(eng::TypeBuilder<Trigger>& t);

    eng::LayerMask masksToCheck;
    bool triggerOnce = false;
    eng::CallList onEnter, onStay, onExit;

protected:
    bool Relays(const eng::Collider& other) const;

private:
    bool isTriggered = false;
};

// A Trigger whose volume is the sphere collider on its object.
class SphereTrigger : public Trigger {
public:
    void OnCreate() override;
    eng::SphereCollider* SphereCol() const { return sphereCol; }
    static void Describe(eng::TypeBuilder<SphereTrigger>& t);

private:
    eng::SphereCollider* sphereCol = nullptr;
};

// Relays solid contacts by layer; no once-only switch.
class CollisionCheck : public eng::Component {
public:
    eng::CallbackList<const eng::Contact&> OnEnter;
    eng::CallbackList<const eng::Contact&> OnStay;
    eng::CallbackList<const eng::Contact&> OnExit;

    void OnContactEnter(const eng::Contact& contact) override;
    void OnContactStay(const eng::Contact& contact) override;
    void OnContactExit(const eng::Contact& contact) override;

    static void Describe(eng::TypeBuilder<CollisionCheck>& t);

    eng::LayerMask masksToCheck;
    eng::CallList onEnter, onStay, onExit;
};

// The same relay under the second name the level content uses.
class CollisionTrigger : public CollisionCheck {
public:
    static void Describe(eng::TypeBuilder<CollisionTrigger>& t);
};

}  // namespace Tarvo
