#pragma once
// Animator: runs an animation controller (AnimController.h) on a character's bone objects.
//
// Settings: `controller` and `skeleton` name definitions of the world's AnimationService; `root`
// (default: the Animator's own object) is the object below which the bone objects live, each named
// as its skeleton bone and placed under its parent bone's object. At first use (the first update or
// the first parameter call) every bone is bound to the descendant of `root` with its name; a missing
// bone is one warning naming the object and the bone, and that bone is left alone.
//
// Each frame (SystemPhase::Animation, game delta) the controller advances and the local pose is
// written to the bone objects (local position and rotation; scale is untouched). A steady update
// allocates nothing.
//
// Parameters are set by name; an unknown name, or a name of another type, warns once (tag "anim")
// and does nothing. A set parameter is read at the next update. AnimStateBehaviours on this object
// or below it hear the states being entered, inside the update.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimController.h"
#include "platform/core/Component.h"

namespace eng {

class AnimationService;
class AnimStateBehaviour;
template <typename T>
class TypeBuilder;

class Animator : public Component, private AnimStateListener {
public:
    std::string controller;             // an AnimControllerDef of the AnimationService
    std::string skeleton = "Humanoid";  // a Skeleton of the AnimationService
    Object* root = nullptr;             // where the bones live; null: this object

    static void Describe(TypeBuilder<Animator>& t);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    bool GetTrigger(std::string_view name);
    bool GetBool(std::string_view name);
    int GetInteger(std::string_view name);
    float GetFloat(std::string_view name);

    // Back to the default state at time 0 with the default parameter values, posed at once; the
    // default state's entry hooks run again at the next update. Not from inside a state behaviour.
    void Reset();
    // "" when the controller could not be made.
    std::string_view CurrentStateName();

    // The running controller, made at first use; null when its controller or skeleton is missing.
    AnimController* Controller();
    // The bone objects, indexed like the skeleton's bones (null for a missing bone); empty until
    // first use.
    const std::vector<Object*>& Bones() const { return bones; }

    // One frame: advance by dt seconds (not negative) and pose the bones. The AnimationService calls
    // this; tests and tools may too.
    void Update(float dt);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimStateBehaviour;
    friend class AnimationService;

    // The object is being torn down: stop writing to it.
    void Forget(const Object& object);

    bool Ensure();
    void Bind();
    void WritePose();
    void Resolve(AnimStateBehaviour& behaviour);
    void AddBehaviour(AnimStateBehaviour* behaviour);
    void RemoveBehaviour(AnimStateBehaviour* behaviour);
    void OnStateEnter(AnimController& controller, const AnimState& state) override;

    AnimationService* service = nullptr;
    std::unique_ptr<AnimController> instance;
    std::vector<Object*> bones;
    std::vector<AnimStateBehaviour*> behaviours;
    bool tried = false;  // Ensure ran (a failure is warned about once)
};

}  // namespace eng
