/*
 * Steps an AnimController through a small state graph and checks which state it is in, how far a
 * fade has come and where one bone stands. The fixture loads a skeleton, four clips and a
 * controller from JSON text into an AnimLibrary, then builds the controller from what the library
 * finds. Each test sets parameters, calls Update with a chosen time step and reads the result, so
 * a parameter change shows after the next Update. Bone x identifies the pose, while normalised
 * time shows how speed and clip length were applied.
 */
#include "platform/anim/AnimController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/anim/AnimContent.h"
#include "platform/core/Log.h"
#include "tests/support/AllocationCounter.h"

// Counts every allocation of this test executable, to show that a steady Update makes none.
namespace {
std::atomic<long> gAllocations{0};
}
TARVO_COUNT_ALLOCATIONS(++gAllocations)

namespace eng {
namespace {

// One bone whose x position tells which clip shows: A = 0, B = 10, C = 20, Dead = -10. Blends and
// cross-fades land in between.
constexpr const char* kSkeleton = R"({"bones": [{"name": "Bone"}]})";

// The single key at t = 0 holds x for the whole clip, so length affects only timing and exit
// times, not the pose. The name goes into the JSON unescaped and must therefore contain no quotes
// or backslashes.
std::string ConstantClip(const char* name, float x, float length, bool loop) {
    return std::string(R"({"name": ")") + name + R"(", "length": )" + std::to_string(length) +
           R"(, "loop": )" + (loop ? "true" : "false") +
           R"(, "tracks": {"Bone": {"position": [{"t": 0, "value": [)" + std::to_string(x) +
           R"(, 0, 0]}]}}})";
}

// Order matters in the transitions: Go matches both A → B and A → C, and the tests expect the one
// listed first. The defaults keep the graph at rest: Mode 1 is not below 0, above 2 or equal to 5,
// so A stays until a test changes something. Transitions without a duration switch state within
// one Update, with no fade to wait for.
constexpr const char* kController = R"({
  "name": "Fixture",
  "defaultState": "A",
  "parameters": [
    {"name": "Go", "type": "trigger"},
    {"name": "Die", "type": "trigger"},
    {"name": "Flag", "type": "bool"},
    {"name": "Mode", "type": "int", "default": 1},
    {"name": "Mix", "type": "float"},
    {"name": "Rate", "type": "float", "default": 1}
  ],
  "states": [
    {"name": "A", "clip": "A", "speedParameter": "Rate"},
    {"name": "B", "clip": "B"},
    {"name": "C", "clip": "C", "speed": 2},
    {"name": "Blend", "blend": {"parameter": "Mix", "clips": [{"clip": "A", "threshold": 0}, {"clip": "C", "threshold": 1}]}},
    {"name": "Dead", "clip": "Dead"}
  ],
  "transitions": [
    {"from": "*", "to": "Dead", "conditions": [{"parameter": "Die", "op": "set"}], "duration": 0.5},
    {"from": "*", "to": "C", "conditions": [{"parameter": "Mode", "op": "equals", "value": 5}]},
    {"from": "A", "to": "B", "conditions": [{"parameter": "Go", "op": "set"}], "duration": 1},
    {"from": "A", "to": "C", "conditions": [{"parameter": "Go", "op": "set"}]},
    {"from": "A", "to": "C", "conditions": [{"parameter": "Flag", "op": "true"}, {"parameter": "Mode", "op": "greater", "value": 2}]},
    {"from": "A", "to": "Blend", "conditions": [{"parameter": "Mode", "op": "less", "value": 0}]},
    {"from": "B", "to": "A", "exitTime": 1},
    {"from": "C", "to": "A", "conditions": [{"parameter": "Flag", "op": "false"}], "exitTime": 0.5},
    {"from": "Blend", "to": "A", "conditions": [{"parameter": "Mode", "op": "notEquals", "value": -1}]}
  ]
})";

// Keeps the names in order of arrival, so one comparison checks both how often and in which order
// states were entered.
class Recorder final : public AnimStateListener {
public:
    void OnStateEnter(AnimController&, const AnimState& state) override { entered.push_back(state.name); }
    std::vector<std::string> entered;
};

// The controller is declared after the library and so is destroyed before it. The log capture
// comes first, which puts the loading of the library inside it.
class AnimControllerTest : public testing::Test {
protected:
    // Expected times in the tests rest on these lengths: A 1 s, B 2 s, C 2 s and Dead 1 s. The
    // check for zero problems makes a mistake in the JSON fail here, before it can show up as a
    // puzzling state or pose.
    AnimControllerTest() {
        library.LoadSkeleton(kSkeleton, "Fixture.json");
        library.LoadClip(ConstantClip("A", 0, 1, true), "A.json");
        library.LoadClip(ConstantClip("B", 10, 2, false), "B.json");
        library.LoadClip(ConstantClip("C", 20, 2, true), "C.json");
        library.LoadClip(ConstantClip("Dead", -10, 1, false), "Dead.json");
        library.LoadController(kController, "Fixture.json");
        EXPECT_EQ(library.Problems(), 0);
        controller.emplace(library.FindController("Fixture"), library.FindSkeleton("Fixture"));
    }

    float X() const { return controller->LocalPose()[0].position.x; }
    AnimController& C() { return *controller; }

    LogCapture log;
    AnimLibrary library;
    // Optional because the controller can be built only once the constructor body has loaded the
    // library.
    std::optional<AnimController> controller;
};

TEST_F(AnimControllerTest, CrossFadeBlendsTheTwoStatesThenSettles) {
    C().Update(0.1f);
    EXPECT_EQ(C().CurrentStateName(), "A");
    C().SetTrigger("Go");
    // This Update fires the transition but adds none of its 0.1 s to the fade, which is why the
    // next 0.5 s lands exactly halfway through the 1 s duration, at x = 5.
    C().Update(0.1f);
    ASSERT_TRUE(C().IsInTransition());
    EXPECT_EQ(C().NextState()->name, "B");
    EXPECT_FLOAT_EQ(X(), 0);  // the fade has just begun
    C().Update(0.5f);
    EXPECT_NEAR(C().TransitionProgress(), 0.5f, 1e-5f);
    EXPECT_NEAR(X(), 5, 1e-4f);
    C().Update(0.5f);
    EXPECT_FALSE(C().IsInTransition());
    EXPECT_EQ(C().CurrentStateName(), "B");
    EXPECT_NEAR(C().NormalizedTime(), 0.5f, 1e-5f);  // B (2 s) ran during the whole fade
    EXPECT_NEAR(X(), 10, 1e-4f);
}

TEST_F(AnimControllerTest, TriggerIsConsumedOnceByTheFirstMatchingTransition) {
    C().Update(0.1f);
    C().SetTrigger("Go");
    C().Update(0.1f);
    // A → B (authored first) took it; A → C on the same trigger did not also fire later.
    EXPECT_FALSE(C().Parameters().GetTrigger("Go"));
    // The 1 s fade ends with B at 1 s of 2. The 0.5 s step that follows brings it to normalised
    // time 0.75, still short of its exit time of 1, so B must hold in both checks.
    C().Update(1.0f);
    EXPECT_EQ(C().CurrentStateName(), "B");
    C().Update(0.5f);
    EXPECT_EQ(C().CurrentStateName(), "B");
}

TEST_F(AnimControllerTest, UnconsumedTriggerWaitsForAStateThatUsesIt) {
    // Mode -1 meets "less than 0", and that transition has no duration, so a single Update is
    // enough to be in Blend.
    C().SetInteger("Mode", -1);
    C().Update(0.1f);
    ASSERT_EQ(C().CurrentStateName(), "Blend");
    C().SetTrigger("Go");  // Blend has no transition on Go
    C().Update(0.1f);
    EXPECT_TRUE(C().Parameters().GetTrigger("Go"));
    // Mode 1 satisfies Blend's "not equal to -1" and fails A's "less than 0", so the controller
    // does not bounce back into Blend.
    C().SetInteger("Mode", 1);
    C().Update(0.1f);  // Blend → A
    C().Update(0.1f);  // A → B on the kept trigger
    EXPECT_TRUE(C().IsInTransition());
    EXPECT_EQ(C().NextState()->name, "B");
}

TEST_F(AnimControllerTest, ExitTimeWaitsForTheSourceClip) {
    C().SetTrigger("Go");
    // A zero step fires the trigger without moving time, so B starts at exactly 0 and the sums
    // below come out even.
    C().Update(0);
    C().Update(1.0f);  // the fade is over with B at 0.5
    // B has now run 1.9 s of 2, normalised 0.95, just before its exit.
    C().Update(0.9f);
    EXPECT_EQ(C().CurrentStateName(), "B");
    C().Update(0.1f);  // B reaches normalised time 1: its exit is due in the same Update
    EXPECT_EQ(C().CurrentStateName(), "A");

    // C: exit time 0.5 of a 2 s clip at speed 2 → 0.5 s, and only once Flag is false.
    C().SetBool("Flag", true);
    // Mode 3 is above 2 and Flag is true, so both conditions of A → C hold.
    C().SetInteger("Mode", 3);
    C().Update(0.01f);
    ASSERT_EQ(C().CurrentStateName(), "C");
    // At speed 2 this step plays 0.4 s of the 2 s clip, normalised 0.2. Flag is still true, so C
    // could not leave yet even if its exit time had come.
    C().Update(0.2f);
    C().SetBool("Flag", false);
    C().Update(0.2f);
    EXPECT_EQ(C().CurrentStateName(), "C") << "normalised time 0.4 is before the exit time";
    // Normalised time goes from 0.4 to 0.5 and Flag is false, so the exit is due. The false Flag
    // also keeps A from going straight back to C, although Mode is still 3.
    C().Update(0.1f);
    EXPECT_EQ(C().CurrentStateName(), "A");
}

TEST_F(AnimControllerTest, AnyStateTransitionsComeFirstAndInterruptFades) {
    C().SetTrigger("Go");
    C().Update(0.1f);
    C().Update(0.5f);  // halfway from A (x 0) to B (x 10)
    ASSERT_NEAR(X(), 5, 1e-4f);
    C().SetTrigger("Die");
    // With no time passing, any change of x could come only from the interruption itself: a jump
    // to A's 0 or B's 10 would show here.
    C().Update(0);
    EXPECT_EQ(C().NextState()->name, "Dead");
    EXPECT_NEAR(X(), 5, 1e-4f) << "the interrupted fade starts from the pose on screen";
    C().Update(0.25f);
    // The fade to Dead lasts 0.5 s, so 0.25 s is half of it: halfway from 5 to -10 is -2.5.
    EXPECT_NEAR(X(), Lerp(5.0f, -10.0f, 0.5f), 1e-4f);
    C().Update(0.25f);
    EXPECT_EQ(C().CurrentStateName(), "Dead");
    // Dead stays: the any-state transition does not restart the state it leads to.
    C().SetTrigger("Die");
    C().Update(0.1f);
    EXPECT_FALSE(C().IsInTransition());
    // No transition used the trigger, so it stays set.
    EXPECT_TRUE(C().Parameters().GetTrigger("Die"));
}

TEST_F(AnimControllerTest, ConditionOperatorsSelectTheirTransitions) {
    struct Case {
        bool flag;
        int mode;
        const char* expected;
    };
    const Case cases[] = {
        {true, 3, "C"},        // true and greater
        {true, 2, "A"},        // greater is strict
        {false, 3, "A"},       // bool false blocks "true"
        {false, -1, "Blend"},  // less
        {false, 5, "C"},       // any-state equals
    };
    for (const Case& c : cases) {
        // Starting each case from the default state and values keeps one row from influencing the
        // next.
        C().Reset();
        C().SetBool("Flag", c.flag);
        C().SetInteger("Mode", c.mode);
        // One short Update suffices because the transitions in the table have no duration. In the
        // last row C is entered with Flag false, but its way back to A also needs normalised time
        // 0.5, so C is still current.
        C().Update(0.01f);
        EXPECT_EQ(C().CurrentStateName(), c.expected) << "flag " << c.flag << " mode " << c.mode;
    }
}

TEST_F(AnimControllerTest, BlendStateMixesByItsParameterAndSyncsItsLength) {
    C().SetInteger("Mode", -1);
    C().Update(0);
    ASSERT_EQ(C().CurrentStateName(), "Blend");
    // Values outside the thresholds 0 and 1 are held at the ends: -1 gives x = 0 and 3 gives 20,
    // while 0.25 gives 5.
    for (float mix : {-1.0f, 0.0f, 0.25f, 1.0f, 3.0f}) {
        C().SetFloat("Mix", mix);
        C().Update(0);
        EXPECT_NEAR(X(), 20 * Clamp01(mix), 1e-3f) << "mix " << mix;
    }
    // Halfway between a 1 s and a 2 s clip the state lasts 1.5 s.
    C().SetFloat("Mix", 0.5f);
    // Comparing with the time before the step leaves only its own share: 0.75 s of 1.5 s is 0.5.
    float before = C().NormalizedTime();
    C().Update(0.75f);
    EXPECT_NEAR(C().NormalizedTime() - before, 0.5f, 1e-5f);
}

TEST_F(AnimControllerTest, SpeedAndSpeedParameterScaleTime) {
    // Rate multiplies the time step of A: 1 s at 0.5 plays half of the 1 s clip. A rate of 0 then
    // freezes the state where it is.
    C().SetFloat("Rate", 0.5f);
    C().Update(1.0f);
    EXPECT_NEAR(C().NormalizedTime(), 0.5f, 1e-5f);
    C().SetFloat("Rate", 0);
    C().Update(1.0f);
    EXPECT_NEAR(C().NormalizedTime(), 0.5f, 1e-5f);
}

TEST_F(AnimControllerTest, ResetReturnsToTheDefaultStateAndValues) {
    C().SetBool("Flag", true);
    C().SetInteger("Mode", 3);
    C().SetTrigger("Die");
    // The first step fires Die, and the next two add 0.6 s, more than the 0.5 s fade, so the
    // controller has settled in Dead.
    for (int i = 0; i < 3; ++i) C().Update(0.3f);
    ASSERT_EQ(C().CurrentStateName(), "Dead");
    C().Reset();
    EXPECT_EQ(C().CurrentStateName(), "A");
    EXPECT_FALSE(C().IsInTransition());
    EXPECT_EQ(C().NormalizedTime(), 0);
    EXPECT_FALSE(C().Parameters().GetBool("Flag"));
    EXPECT_EQ(C().Parameters().GetInteger("Mode"), 1);
    EXPECT_FALSE(C().Parameters().GetTrigger("Die"));
    // The pose must follow the reset at once: x goes from -10 to 0 with no Update in between.
    EXPECT_FLOAT_EQ(X(), 0);
}

TEST_F(AnimControllerTest, EntryHooksRunOncePerEntry) {
    Recorder onB, onAny;
    ASSERT_TRUE(C().AddStateListener("B", &onB));
    C().AddAnyStateListener(&onAny);
    // The default state's entry is reported by the first Update, so listeners added after
    // construction still hear it.
    C().Update(0.1f);  // the default state's entry
    C().SetTrigger("Go");
    for (int i = 0; i < 30; ++i) C().Update(0.1f);  // A → B (1 s fade), B → A at its end, A stays
    C().SetTrigger("Go");
    C().Update(0.1f);
    EXPECT_EQ(onB.entered, (std::vector<std::string>{"B", "B"}));
    EXPECT_EQ(onAny.entered, (std::vector<std::string>{"A", "B", "A", "B"}));

    C().Reset();
    C().Update(0.1f);
    EXPECT_EQ(onAny.entered.back(), "A") << "Reset enters the default state again";
    C().RemoveStateListener(&onAny);
    C().SetTrigger("Die");
    C().Update(0.1f);
    // Four entries plus the one after Reset make five. Dead's entry comes after the listener was
    // removed and must not be the sixth.
    EXPECT_EQ(onAny.entered.size(), 5u);
}

TEST_F(AnimControllerTest, HookForAnUnknownStateIsRefusedWithAWarning) {
    Recorder r;
    EXPECT_FALSE(C().AddStateListener("Nowhere", &r));
    EXPECT_TRUE(log.HasWarningContaining("Nowhere"));
}

TEST_F(AnimControllerTest, SteadyUpdateAllocatesNothing) {
    ParamId go = C().Parameters().Find("Go");
    // The default state's entry happens here, ahead of the count, so only the running controller
    // is measured.
    C().Update(0.1f);
    long before = gAllocations.load();
    for (int i = 0; i < 200; ++i) {
        // Go is set at frames 0, 40, 80, 120 and 160. The fade takes about 60 frames and B about
        // 120, so sets made meanwhile wait until A is back and then start the next round.
        if (i % 40 == 0) C().Parameters().SetTrigger(go);  // fades, exits and blends on the way
        // The lookup by name is part of the counted stretch, so it must not allocate either.
        C().SetFloat("Mix", (i % 10) / 10.0f);
        C().Update(1.0f / 60);
    }
    EXPECT_EQ(gAllocations.load() - before, 0);
}

}  // namespace
}  // namespace eng
