/*
 * Connects a controller from the animation library to the objects that stand for a character's
 * bones. Work is deferred: the first update or parameter call goes through Ensure, which builds
 * the controller, binds the bones and resolves the state behaviours. From then on Update advances
 * the controller, which reports entered states back through OnStateEnter, and then copies the pose
 * to the bones.
 */
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/anim/AnimStateBehaviour.h"
#include "platform/anim/AnimationService.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("skeleton", &Animator::skeleton)
        .Field("root", &Animator::root)
        .Method("Reset", &Animator::Reset);
}

namespace {

// The first live descendant of `under` (not `under` itself) named `name`, in tree order.
Object* FindDescendant(const Object& under, std::string_view name) {
    // Depth first: a child's whole subtree is searched before its next sibling, and a destroyed
    // child is skipped together with everything below it.
    for (Object* child : under.Children()) {
        if (child->IsDestroyed()) continue;
        if (child->Name() == name) return child;
        if (Object* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void Animator::OnCreate() {
    service = &AnimationService::Of(GetWorld());
    // Done at creation, not on enable, so that a disabled animator also drops its pointers to
    // destroyed bones.
    service->Track(this);
    // Behaviours created before this component (added in code) have no owner yet.
    std::vector<AnimStateBehaviour*> below;
    GetObject().GetComponentsInChildren(below, true);
    // The nearest animator check leaves behaviours below a nested Animator to that one.
    for (AnimStateBehaviour* b : below)
        if (!b->owner && b->GetObject().GetComponentInParent<Animator>() == this) AddBehaviour(b);
}

void Animator::OnEnable() {
    if (!service) service = &AnimationService::Of(GetWorld());
    service->Add(this);
}

void Animator::OnDisable() {
    if (service) service->Remove(this);
}

void Animator::OnDestroy() {
    // Without this a behaviour destroyed later would call RemoveBehaviour on an animator that is
    // gone.
    for (AnimStateBehaviour* b : behaviours) b->owner = nullptr;
    behaviours.clear();
    if (service) service->Untrack(this);
}

void Animator::Forget(const Object& object) {
    // If this happens before first use, Bind falls back to the animator's own object.
    if (root == &object) root = nullptr;
    // The entry is nulled, not erased, because bones must stay indexed like the skeleton.
    for (Object*& bone : bones)
        if (bone == &object) bone = nullptr;
}

// The gate before every use of instance. The names in controller and skeleton are read only here,
// so changing them after the first attempt has no effect, whether it succeeded or failed.
bool Animator::Ensure() {
    if (instance) return true;
    if (tried) return false;
    tried = true;
    if (!service) service = &AnimationService::Of(GetWorld());
    const std::string where = "Animator on '" + GetObject().Name() + "': ";
    auto def = service->Library().FindController(controller);
    auto skel = service->Library().FindSkeleton(skeleton);
    // Both lookups are checked before returning, so a single attempt reports a missing controller
    // and a missing skeleton together.
    if (!def) Log::Warning("anim", where + "no animation controller '" + controller + "'");
    if (!skel) Log::Warning("anim", where + "no skeleton '" + skeleton + "'");
    if (def && def->states.empty()) {
        Log::Warning("anim", where + "controller '" + controller + "' has no state");
        def = nullptr;
    }
    if (!def || !skel) return false;
    instance = std::make_unique<AnimController>(std::move(def), std::move(skel));
    instance->AddAnyStateListener(this);
    Bind();
    // Behaviours added before the controller existed get their state index now; later ones get it
    // in AddBehaviour.
    for (AnimStateBehaviour* b : behaviours) Resolve(*b);
    return true;
}

void Animator::Bind() {
    const Skeleton& skel = instance->GetSkeleton();
    const Object& top = root ? *root : GetObject();
    bones.assign(skel.BoneCount(), nullptr);
    for (int i = 0; i < skel.BoneCount(); ++i) {
        const std::string& name = skel.BoneName(i);
        int parent = skel.Parent(i);
        // Parents are listed first, so this entry is already settled; it is null for a top bone or
        // when the parent's object was not found.
        Object* parentObject = parent >= 0 ? bones[parent] : nullptr;
        // Below the parent bone first: a name used twice binds to the copy in the right limb.
        Object* found = parentObject ? FindDescendant(*parentObject, name) : nullptr;
        // The wider search still finds a bone whose parent is missing or whose object sits in
        // another branch. The top object itself is never matched.
        if (!found) found = FindDescendant(top, name);
        bones[i] = found;
        if (!found) {
            Log::Warning("anim", "Animator on '" + GetObject().Name() + "': no bone object '" + name +
                                     "' below '" + top.Name() + "'");
        } else if (parentObject && found->Parent() != parentObject) {
            // The pose is local to the parent bone; under another object it lands elsewhere.
            Log::Warning("anim", "Animator on '" + GetObject().Name() + "': bone object '" + name +
                                     "' is not a child of '" + parentObject->Name() + "'");
        }
    }
}

void Animator::WritePose() {
    // The pose's rotations come out of slerps, unit length already; bones are listed parents first.
    Object::SetLocalPoses(std::span<Object* const>(bones), std::span<const BonePose>(instance->LocalPose()));
}

void Animator::Update(float dt) {
    if (!Ensure()) return;
    // State behaviours run inside this call, before WritePose, so they still see the bones in the
    // previous pose.
    instance->Update(dt);
    WritePose();
}

void Animator::Reset() {
    if (!Ensure()) return;
    instance->Reset();
    // Posed without advancing, so the default pose shows before the next update.
    WritePose();
}

AnimController* Animator::Controller() {
    return Ensure() ? instance.get() : nullptr;
}

std::string_view Animator::CurrentStateName() {
    return Ensure() ? instance->CurrentStateName() : std::string_view();
}

void Animator::SetTrigger(std::string_view name) {
    // A parameter set before the first update is not lost, because the call itself builds the
    // controller.
    if (Ensure()) instance->SetTrigger(name);
}
void Animator::ResetTrigger(std::string_view name) {
    if (Ensure()) instance->ResetTrigger(name);
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Ensure()) instance->SetBool(name, value);
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Ensure()) instance->SetInteger(name, value);
}
void Animator::SetFloat(std::string_view name, float value) {
    if (Ensure()) instance->SetFloat(name, value);
}
bool Animator::GetTrigger(std::string_view name) {
    // False also stands for a controller that could not be made; the number getters return 0 then.
    return Ensure() && instance->Parameters().GetTrigger(name);
}
bool Animator::GetBool(std::string_view name) {
    return Ensure() && instance->Parameters().GetBool(name);
}
int Animator::GetInteger(std::string_view name) {
    return Ensure() ? instance->Parameters().GetInteger(name) : 0;
}
float Animator::GetFloat(std::string_view name) {
    return Ensure() ? instance->Parameters().GetFloat(name) : 0.0f;
}

void Animator::AddBehaviour(AnimStateBehaviour* behaviour) {
    // A second entry would make the behaviour hear each state twice.
    if (std::find(behaviours.begin(), behaviours.end(), behaviour) != behaviours.end()) return;
    behaviour->owner = this;
    behaviours.push_back(behaviour);
    if (instance) Resolve(*behaviour);
}

void Animator::RemoveBehaviour(AnimStateBehaviour* behaviour) {
    std::erase(behaviours, behaviour);
    behaviour->owner = nullptr;
}

// Turns the state name into an index once, so entering a state compares integers. A later change
// of the name is not noticed.
void Animator::Resolve(AnimStateBehaviour& b) {
    if (b.state == AnimStateBehaviour::kAnyState) {
        b.stateIndex = -1;
        return;
    }
    b.stateIndex = instance->Definition().FindState(b.state);
    if (b.stateIndex < 0) {
        // A failed search must not stay at -1, which means any state here: a misspelled name would
        // then hear every entry.
        b.stateIndex = -2;
        Log::Warning("anim", "state behaviour on '" + b.GetObject().Name() + "': controller '" +
                                 instance->Definition().name + "' has no state '" + b.state + "'");
    }
}

void Animator::OnStateEnter(AnimController&, const AnimState& state) {
    // The distance from the first element is the index, 2 for the third state. This holds only
    // while the state is an element of the definition's own vector.
    int index = static_cast<int>(&state - instance->Definition().states.data());
    // By index: a behaviour may bring another to life while it is told.
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        AnimStateBehaviour* b = behaviours[i];
        if ((b->stateIndex == -1 || b->stateIndex == index) && b->IsActiveAndEnabled())
            b->OnStateEnter(*this, state.name);
    }
}

}  // namespace eng
