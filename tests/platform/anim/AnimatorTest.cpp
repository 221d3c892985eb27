/*
 * Runs the Animator component on real objects in a World. The fixture loads a two-bone rig into
 * the library of the world's AnimationService, Build creates the matching object tree, and Frames
 * advances the world. Tests set parameters on the Animator and then read bone transforms, state
 * names, the entries that behaviours recorded and the captured warnings. A count of memory
 * allocations, kept for the whole executable, serves the last test, which expects none in steady
 * frames.
 */
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AimIK.h"
#include "platform/anim/AnimStateBehaviour.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/SetRandomIndexOnEnterStateMachine.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"

// This executable's operator new is already replaced (the controller tests count with it) and it
// forwards to malloc, so counting malloc here sees every allocation, whatever made it. Under the
// address sanitizer malloc is the sanitizer's own and must stay so; its allocation hook counts.
namespace {
// Initialised at compile time, so allocations made before the static constructors run can already
// count into it. Atomic because more than one thread may allocate.
std::atomic<long> gMallocs{0};
}
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own interface (declared here: GCC ships the library without its headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
namespace {
// Runs inside each allocation, so it must not allocate itself, or it would call itself again.
void CountMalloc(const volatile void*, std::size_t) {
    ++gMallocs;
}
// Hooks are installed as a pair, so the free side gets one that does nothing.
void IgnoreFree(const volatile void*) {}
// The initialiser is there for its effect: it installs the hooks before main. The result is not
// read, hence the attribute.
[[maybe_unused]] const int gHooked = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
}  // namespace
#else
extern "C" {
// The C library's own entry points under their second names. Calling malloc from the replacement
// below would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
// A definition in the executable takes the place of the C library's, so calls from shared
// libraries are counted too.
void* malloc(std::size_t size) {
    ++gMallocs;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    ++gMallocs;
    return __libc_calloc(count, size);
}
// Counts as an allocation even when the block can grow in place.
void* realloc(void* p, std::size_t size) {
    ++gMallocs;
    return __libc_realloc(p, size);
}
// Must be replaced along with the others so that blocks go back to the allocator they came from.
// Releases are not counted.
void free(void* p) {
    __libc_free(p);
}
}
#endif

namespace eng {
namespace {

// Five of these frames make up the 0.5 s fade from A to B. The frame that fires the trigger adds
// nothing to the fade, so B becomes current on the sixth.
constexpr float kFrame = 0.1f;

// Two bones. Clip A holds the rest pose; clip B moves Root to x = 10 and turns Arm 90 degrees
// about z, so the root's x tells how far a cross-fade from A to B has come.
constexpr const char* kSkeleton = R"({"name": "Rig", "bones": [
  {"name": "Root"}, {"name": "Arm", "parent": "Root", "position": [0, 1, 0]}]})";
constexpr const char* kClipA = R"({"name": "A", "length": 1, "loop": true, "tracks": {
  "Root": {"position": [{"t": 0, "value": [0, 0, 0]}]}}})";
constexpr const char* kClipB = R"({"name": "B", "length": 1, "loop": true, "tracks": {
  "Root": {"position": [{"t": 0, "value": [10, 0, 0]}]},
  "Arm": {"rotation": [{"t": 0, "euler": [0, 0, 90]}]}}})";
// Back is a bool and is not consumed by the transition it opens. Tests therefore clear it after
// use; left true, it would send B back to A again. B loops and has no exit time, so it stays until
// Back is set.
constexpr const char* kController = R"({
  "name": "Rig", "defaultState": "A",
  "parameters": [
    {"name": "Go", "type": "trigger"},
    {"name": "Back", "type": "bool"},
    {"name": "Count", "type": "int", "default": 2},
    {"name": "Mix", "type": "float", "default": 0.5}
  ],
  "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}],
  "transitions": [
    {"from": "A", "to": "B", "conditions": [{"parameter": "Go", "op": "set"}], "duration": 0.5},
    {"from": "B", "to": "A", "conditions": [{"parameter": "Back", "op": "true"}]}
  ]
})";

class Recorder final : public AnimStateBehaviour {
public:
    // The name arrives as a view and is copied into a string, so the record does not depend on how
    // long the caller's text lives.
    void OnStateEnter(Animator& animator, std::string_view stateName) override {
        EXPECT_EQ(&animator, Owner());
        entered.emplace_back(stateName);
    }
    std::vector<std::string> entered;
};

// The objects and the Animator belong to the world; the pointers here are just handles, null until
// Build has run.
class AnimatorTest : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    Object* character = nullptr;
    Object* rootBone = nullptr;
    Object* arm = nullptr;
    Animator* animator = nullptr;

    // A problem in the rig ends SetUp with a fatal failure, and the test body is then not run.
    void SetUp() override {
        Log::SetEchoToStderr(false);
        AnimLibrary& library = AnimationService::Of(world).Library();
        library.LoadSkeleton(kSkeleton, "Rig.json");
        library.LoadClip(kClipA, "A.json");
        library.LoadClip(kClipB, "B.json");
        library.LoadController(kController, "Rig.json");
        ASSERT_EQ(library.Problems(), 0);
    }
    void TearDown() override { Log::SetEchoToStderr(true); }

    // Character / [Prop / Arm (a decoy)] / Root / Arm, with an Animator on the character.
    void Build(const char* controller = "Rig", bool withArm = true) {
        character = &world.CreateObject("Character");
        Object& prop = world.CreateObject("Prop", character);
        world.CreateObject("Arm", &prop);
        rootBone = &world.CreateObject("Root", character);
        if (withArm) arm = &world.CreateObject("Arm", rootBone);
        animator = character->AddComponent<Animator>();
        // Both names are set after AddComponent, so the Animator cannot resolve them while it is
        // being added.
        animator->controller = controller;
        animator->skeleton = "Rig";
    }
    void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) world.Frame(dt);
    }
    int WarningsContaining(std::string_view part) const {
        int n = 0;
        // Each comparison adds 1 or 0, so a warning counts once however often it contains the
        // text.
        for (const std::string& w : log.Warnings()) n += w.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(AnimatorTest, TriggerCrossFadesBonesToTheClipPose) {
    Build();
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "A");
    EXPECT_EQ(animator->Bones(), (std::vector<Object*>{rootBone, arm}));  // not the decoy

    animator->SetTrigger("Go");
    Frames(1);  // the transition fires; the fade starts from A
    EXPECT_NEAR(rootBone->LocalPosition().x, 0, 1e-4);
    // 0.25 s is half of the 0.5 s fade, so x is halfway from 0 to 10.
    Frames(1, 0.25f);
    EXPECT_NEAR(rootBone->LocalPosition().x, 5, 1e-3);
    EXPECT_EQ(animator->CurrentStateName(), "A");  // still fading out of A

    Frames(1, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "B");
    EXPECT_NEAR(rootBone->LocalPosition().x, 10, 1e-4);
    EXPECT_LT(Angle(arm->LocalRotation(), Quat::Euler(0, 0, 90)), 0.01f);
    EXPECT_NEAR(arm->Position().y, 1, 1e-4);  // the rest position of an unkeyed channel stays
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(AnimatorTest, OnlyLiveAnimatorsAdvance) {
    Build();
    animator->SetTrigger("Go");
    animator->SetEnabled(false);
    // Ten frames would be more than enough to reach B. The trigger set before disabling is kept,
    // and fires once the Animator is enabled again.
    Frames(10);
    EXPECT_EQ(animator->CurrentStateName(), "A");
    animator->SetEnabled(true);
    Frames(10);
    EXPECT_EQ(animator->CurrentStateName(), "B");
}

TEST_F(AnimatorTest, ResetReturnsToTheDefaultStateParametersAndPose) {
    Build();
    animator->SetTrigger("Go");
    Frames(10);
    ASSERT_EQ(animator->CurrentStateName(), "B");
    animator->SetInteger("Count", 7);
    animator->SetFloat("Mix", 0.9f);
    // B has no transition on Go, so this trigger is still pending when Reset has to clear it.
    animator->SetTrigger("Go");

    animator->Reset();
    EXPECT_EQ(animator->CurrentStateName(), "A");
    EXPECT_EQ(animator->GetInteger("Count"), 2);
    EXPECT_FLOAT_EQ(animator->GetFloat("Mix"), 0.5f);
    EXPECT_FALSE(animator->GetTrigger("Go"));
    EXPECT_FALSE(animator->GetBool("Back"));
    EXPECT_NEAR(rootBone->LocalPosition().x, 0, 1e-4);  // posed at once, not at the next frame
    Frames(3);
    EXPECT_EQ(animator->CurrentStateName(), "A");  // the cleared trigger does not fire later
}

TEST_F(AnimatorTest, UnknownOrMistypedNamesWarnOnceAndChangeNothing) {
    Build();
    struct Case {
        const char* name;
        std::function<void(Animator&)> call;
    };
    // Each row uses a different name. Clearing the log does not make an Animator forget which
    // names it has reported, so a repeated name would give no warning in its second row.
    const Case cases[] = {
        {"Jump", [](Animator& a) { a.SetTrigger("Jump"); }},
        {"Nope", [](Animator& a) { a.ResetTrigger("Nope"); }},
        {"Go", [](Animator& a) { a.SetBool("Go", true); }},  // a trigger, not a bool
        {"Mix", [](Animator& a) { a.SetInteger("Mix", 3); }},
        {"Count", [](Animator& a) { a.SetFloat("Count", 9); }},
        {"Speed", [](Animator& a) { EXPECT_EQ(a.GetFloat("Speed"), 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // The second call must stay silent, which leaves one warning for the pair.
        c.call(*animator);
        c.call(*animator);
        EXPECT_EQ(log.Warnings().size(), 1u);
        EXPECT_EQ(WarningsContaining(std::string("'") + c.name + "'"), 1);
    }
    EXPECT_EQ(animator->GetInteger("Count"), 2);
    EXPECT_FLOAT_EQ(animator->GetFloat("Mix"), 0.5f);
    // If the mistyped SetBool had set the Go trigger, these frames would leave A.
    Frames(3);
    EXPECT_EQ(animator->CurrentStateName(), "A");
}

TEST_F(AnimatorTest, MissingControllerWarnsOnceAndTheAnimatorStaysInert) {
    Build("Ghost");
    animator->SetTrigger("Go");
    Frames(3);
    // Setting a trigger, running frames and resetting all meet the missing controller, yet they
    // share one warning.
    animator->Reset();
    EXPECT_EQ(animator->CurrentStateName(), "");
    EXPECT_EQ(animator->Controller(), nullptr);
    EXPECT_EQ(log.Warnings().size(), 1u);
    EXPECT_EQ(WarningsContaining("'Ghost'"), 1);
}

TEST_F(AnimatorTest, MissingBoneWarnsOnceNamingTheObjectAndTheBone) {
    Build("Rig", /*withArm=*/false);
    // With the decoy gone as well, no object named Arm is left to find. Destroy takes effect at
    // the end of a frame, so the flush completes it before the Animator looks for its bones.
    world.Destroy(*character->Find("Prop/Arm"));
    world.FlushEndOfFrame();
    animator->SetTrigger("Go");
    Frames(10);
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_EQ(WarningsContaining("'Character'"), 1);
    EXPECT_EQ(WarningsContaining("'Arm'"), 1);
    // A missing bone keeps its slot as null, so positions in the list still match the skeleton.
    EXPECT_EQ(animator->Bones()[1], nullptr);
    EXPECT_NEAR(rootBone->LocalPosition().x, 10, 1e-4);  // the bones that exist still move
}

TEST_F(AnimatorTest, TornDownBoneIsForgotten) {
    Build();
    Frames(1);
    // The first frame has already bound this bone, so the Animator must drop the pointer it holds
    // and not touch the destroyed object.
    world.Destroy(*arm);
    Frames(3);
    EXPECT_EQ(animator->Bones()[1], nullptr);
    EXPECT_EQ(animator->Bones()[0], rootBone);
}

TEST_F(AnimatorTest, StateBehavioursHearEachEntryOnce) {
    Build();
    // One below the Animator on state B, one beside it on every state, one disabled, one lost.
    Object& brain = world.CreateObject("Brain", character);
    auto* onB = brain.AddComponent<Recorder>();
    onB->state = "B";
    auto* any = character->AddComponent<Recorder>();
    auto* off = brain.AddComponent<Recorder>();
    off->SetEnabled(false);
    auto* lost = brain.AddComponent<Recorder>();
    lost->state = "Nowhere";

    Frames(1);
    animator->SetTrigger("Go");
    Frames(10);
    animator->SetBool("Back", true);
    Frames(1);
    // Cleared before Go is set again; otherwise B would return to A and add entries to the record.
    animator->SetBool("Back", false);
    animator->SetTrigger("Go");
    Frames(10);
    animator->Reset();
    Frames(1);

    EXPECT_EQ(any->entered, (std::vector<std::string>{"A", "B", "A", "B", "A"}));
    EXPECT_EQ(onB->entered, (std::vector<std::string>{"B", "B"}));
    EXPECT_TRUE(off->entered.empty());
    EXPECT_TRUE(lost->entered.empty());
    EXPECT_EQ(log.Warnings().size(), 1u);
    EXPECT_EQ(WarningsContaining("'Nowhere'"), 1);
}

TEST_F(AnimatorTest, BehaviourMadeBeforeItsAnimatorIsAdopted) {
    Object& character = world.CreateObject("Character");
    Object& rootObject = world.CreateObject("Root", &character);
    world.CreateObject("Arm", &rootObject);
    // The behaviour is added while no Animator exists above it, so it has no owner to find yet. By
    // the end of the first frame it must have one, and still hear the default state's entry.
    auto* early = rootObject.AddComponent<Recorder>();
    auto* a = character.AddComponent<Animator>();
    a->controller = "Rig";
    a->skeleton = "Rig";
    Frames(1);
    EXPECT_EQ(early->Owner(), a);
    EXPECT_EQ(early->entered, (std::vector<std::string>{"A"}));
}

TEST_F(AnimatorTest, RandomIndexOnEntryStaysInRange) {
    Build();
    auto* roll = character->AddComponent<SetRandomIndexOnEnterStateMachine>();
    roll->state = "B";
    roll->paramName = "Count";
    roll->animCount = 4;
    // A fixed seed makes the run repeatable, so the check that all four values turn up within 40
    // entries gives the same answer each time.
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        // -1 lies outside the range, so an entry that rolled nothing would fail the lower bound.
        animator->SetInteger("Count", -1);
        animator->SetTrigger("Go");
        Frames(6);
        ASSERT_EQ(animator->CurrentStateName(), "B");
        int index = animator->GetInteger("Count");
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 4);
        seen.insert(index);
        animator->SetBool("Back", true);
        Frames(1);
        animator->SetBool("Back", false);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(AnimatorTest, SteadyFramesAllocateNothing) {
    Build();
    auto* roll = character->AddComponent<SetRandomIndexOnEnterStateMachine>();
    roll->state = "B";
    roll->paramName = "Count";
    auto* aim = character->AddComponent<AimIK>();  // the pass after animation, too
    aim->bones = {{rootBone, 0.5f, 180}, {arm, 1, 45}};
    aim->targetPosition = {3, 1, 2};
    // One full round from A to B and back runs before counting, so memory set up on first use is
    // already there.
    Frames(3);
    animator->SetTrigger("Go");
    Frames(10);
    animator->SetBool("Back", true);
    Frames(2);
    animator->SetBool("Back", false);

    long before = gMallocs.load();
    for (int i = 0; i < 5; ++i) {
        animator->SetTrigger("Go");
        // One frame fires the trigger, five complete the fade and two run in B. The two frames
        // after it return to A, so each round covers a fade, a random roll on entry and an instant
        // switch.
        Frames(8);
        animator->SetBool("Back", true);
        Frames(2);
        animator->SetBool("Back", false);
    }
    EXPECT_EQ(gMallocs.load() - before, 0);
    // Shows that the aim pass really had an effect, so the zero above does not come from work that
    // was skipped.
    EXPECT_GT(aim->LastWeight(), 0);
}

}  // namespace
}  // namespace eng
