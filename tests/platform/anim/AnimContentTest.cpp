/*
 * Loads animation JSON through AnimLibrary and checks both how bad items are refused and how the
 * game's own content plays. The first half feeds in small broken texts and compares the warnings,
 * the problem count and what survived loading. The second half loads the content folder once for
 * the whole suite, then gives each test its own AnimController over that shared library. Those
 * tests set parameters, step time in small updates, and read back state names and bone positions.
 * Clips are loaded before the controllers that name them, because a controller's clip names are
 * checked as it loads.
 */
#include "platform/anim/AnimContent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/anim/AnimController.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

std::filesystem::path AnimationDir() {
    // The environment variable wins when it is set; otherwise the path is built at compile time
    // from the source directory macro.
    const char* content = std::getenv("TARVO_CONTENT");
    return std::filesystem::path(content ? content : TARVO_SOURCE_DIR "/content") / "animation";
}

// ---- Bad content --------------------------------------------------------------------------------

constexpr const char* kClip =
    R"({"name": "Pose", "length": 1, "tracks": {"Bone": {"rotation": [{"t": 0, "euler": [0, 0, 0]}]}}})";

// Splices one extra state and one transition into a controller that is otherwise valid. extraState
// must start with a comma because it follows state B, and it then has index 2, as in
// "/states/2/clip". The transition has index 0, and leaving it out gives a valid list with no
// entries. States A and B both play the clip "Pose", so that clip has to be loaded first.
std::string ControllerWith(const std::string& extraState, const std::string& transition) {
    return R"({"name": "Bad", "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Level", "type": "int"}],
               "states": [{"name": "A", "clip": "Pose"}, {"name": "B", "clip": "Pose"})" +
           extraState + R"(], "transitions": [)" + transition + "]}";
}

TEST(AnimContent, BadControllerItemsAreWarnedWithFileAndPathAndSkipped) {
    struct Case {
        const char* what;
        std::string state;
        std::string transition;
        const char* expected;  // part of the warning
    };
    // A valid condition for the cases whose fault lies elsewhere. Without it they would also break
    // the rule that a transition needs a condition or an exit time, and the count of one problem
    // would not hold.
    const std::string go = R"("conditions": [{"parameter": "Go", "op": "set"}])";
    const Case cases[] = {
        {"transition to a missing state", "", R"({"from": "A", "to": "Z", )" + go + "}",
         "Bad.json: /transitions/0/to: no state 'Z'"},
        {"condition on a missing parameter", "",
         R"({"from": "A", "to": "B", "conditions": [{"parameter": "Jump", "op": "set"}]})",
         "/transitions/0/conditions/0/parameter: no parameter 'Jump'"},
        {"op that does not fit the type", "",
         R"({"from": "A", "to": "B", "conditions": [{"parameter": "Level", "op": "true"}]})",
         "/transitions/0/conditions/0/op: 'true' does not apply to the int 'Level'"},
        {"wrong type", "", R"({"from": "A", "to": "B", "duration": "long", )" + go + "}",
         "/transitions/0/duration: expected a number, found a string"},
        {"unknown field", "", R"({"from": "A", "to": "B", "blendTime": 1, )" + go + "}",
         "/transitions/0/blendTime: unknown field"},
        {"transition that could never wait", "", R"({"from": "A", "to": "B"})",
         "/transitions/0: a transition needs a condition or an exit time"},
        {"state with a missing clip", R"(, {"name": "C", "clip": "Nope"})", "",
         "/states/2/clip: no clip 'Nope'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture and a new library for each case keep one case's warnings and problem count
        // out of the next.
        LogCapture log;
        AnimLibrary library;
        library.LoadClip(kClip, "Pose.json");
        auto def = library.LoadController(ControllerWith(c.state, c.transition), "controllers/Bad.json");
        ASSERT_TRUE(def) << "bad items are skipped, the controller still loads";
        EXPECT_TRUE(log.HasWarningContaining(c.expected))
            << (log.Warnings().empty() ? "" : log.Warnings()[0]);
        // Exactly one problem: a bad item must not set off further complaints about the same
        // transition or state.
        EXPECT_EQ(library.Problems(), 1);
    }
}

TEST(AnimContent, SkippedTransitionDoesNotFire) {
    LogCapture log;
    AnimLibrary library;
    // The text gives the skeleton no name, so finding it as "S" below depends on the name being
    // taken from the file.
    library.LoadSkeleton(R"({"bones": [{"name": "Bone"}]})", "S.json");
    library.LoadClip(kClip, "Pose.json");
    // The second condition is bad, so the whole transition goes, not just the condition.
    auto def = library.LoadController(
        ControllerWith("", R"({"from": "A", "to": "B", "conditions": [{"parameter": "Go", "op": "set"},
                                                                      {"parameter": "Level", "op": "equals", "value": 1.5}]})"),
        "Bad.json");
    ASSERT_TRUE(def);
    AnimController controller(def, library.FindSkeleton("S"));
    // This meets the good condition. Had the loader dropped only the bad one, the trigger alone
    // would be enough to leave A.
    controller.SetTrigger("Go");
    controller.Update(0.1f);
    EXPECT_EQ(controller.CurrentStateName(), "A");
    EXPECT_TRUE(log.HasWarningContaining("expected an integer"));
}

TEST(AnimContent, UnparsableFileIsAnErrorSayingWhatWasExpected) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The last text is valid JSON with the wrong kind of value at the top, and it is reported in
    // the same way as text that does not parse.
    const Case cases[] = {
        {R"({"name": "X", "length": })", "line 1"},
        {"", "unexpected end of input"},
        {R"([1, 2])", "expected an object at the top, found an array"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        AnimLibrary library;
        EXPECT_FALSE(library.LoadClip(c.text, "clips/Broken.json"));
        // An assertion rather than an expectation, because the lines below index the first
        // warning.
        ASSERT_EQ(log.Warnings().size(), 1u);
        EXPECT_NE(log.Warnings()[0].find("clips/Broken.json: cannot parse: "), std::string::npos)
            << log.Warnings()[0];
        EXPECT_NE(log.Warnings()[0].find(c.expected), std::string::npos) << log.Warnings()[0];
        EXPECT_TRUE(library.Clips().empty());
    }
}

TEST(AnimContent, BadKeysAndBonesAreSkipped) {
    LogCapture log;
    AnimLibrary library;
    // Of the six keys, 0 and 4 are good. Key 1 lies past the clip's length of 1, key 2 is a
    // quaternion of length zero, key 3 has two angles where three are needed, and key 5 has a time
    // but no rotation. That makes four problems and two kept keys. Key 4 at 0.5 is kept although
    // skipped keys before it have later times.
    auto clip = library.LoadClip(R"({"length": 1, "tracks": {"Arm": {"rotation": [
        {"t": 0, "euler": [0, 0, 0]}, {"t": 2, "euler": [1, 0, 0]}, {"t": 0.5, "quat": [0, 0, 0, 0]},
        {"t": 0.6, "euler": [0, 0]}, {"t": 0.5, "euler": [0, 9, 0]}, {"t": 0.8}]}}})",
                                 "clips/Keys.json");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "Keys") << "a clip without a name takes its file's";
    ASSERT_EQ(clip->tracks.size(), 1u);
    EXPECT_EQ(clip->tracks[0].rotations.size(), 2u);  // t 0 and the t 0.5 euler key
    EXPECT_EQ(library.Problems(), 4);
    EXPECT_TRUE(log.HasWarningContaining("/tracks/Arm/rotation/1/t: time 2"));
    EXPECT_TRUE(log.HasWarningContaining("/tracks/Arm/rotation/5: a rotation key needs one of"));

    auto skeleton = library.LoadSkeleton(
        R"({"name": "S", "bones": [{"name": "Root"}, {"name": "Hand", "parent": "Arm"}, {"name": "Root"}]})",
        "S.json");
    ASSERT_TRUE(skeleton);
    // Only the first Root remains: Hand names a parent that was not declared before it, and the
    // second Root repeats a name.
    EXPECT_EQ(skeleton->BoneCount(), 1);
    EXPECT_TRUE(log.HasWarningContaining("S.json: /bones/1/parent: no bone 'Arm' before this one"));
    // The check returns the number of tracks without a bone, here the clip's Arm track. Its
    // warning points into the clip's file, not the skeleton's.
    EXPECT_EQ(library.CheckBones(*skeleton), 1);
    EXPECT_TRUE(log.HasWarningContaining("clips/Keys.json: /tracks/Arm: skeleton 'S' has no bone 'Arm'"));
}

// ---- The game's content -------------------------------------------------------------------------

class HumanoidContent : public testing::Test {
protected:
    // Runs once before the first test of the suite. The capture ends with this function, so its
    // warnings are copied to a static member for the loading test to examine.
    static void SetUpTestSuite() {
        LogCapture capture;
        library = new AnimLibrary;
        clean = library->LoadFolder(AnimationDir());
        warnings = capture.Warnings();
    }
    static void TearDownTestSuite() { delete library; }

    static AnimController Make(const char* controller = "Humanoid") {
        // Both controllers, Humanoid and Secretary, are played on the one Humanoid skeleton.
        return AnimController(library->FindController(controller), library->FindSkeleton("Humanoid"));
    }
    // World position of a bone of the controller's current pose, the character standing at the origin.
    static Vec3 World(const AnimController& c, const char* bone) {
        // The local pose holds each bone relative to its parent, so the chain has to be multiplied
        // out before heights and distances mean anything. The bone's index is used unchecked, so
        // the name must be one the skeleton has.
        Pose world(c.LocalPose().size());
        ComputeWorldPose(c.GetSkeleton(), c.LocalPose(), {}, world);
        return world[c.GetSkeleton().FindBone(bone)].position;
    }
    static void Run(AnimController& c, float seconds) {
        // Steps at 60 updates a second, as a game would, so that transitions and blends pass
        // through their middle stages. The last step can overrun the requested time by up to a
        // frame; 0.2 s is about 12 updates.
        for (float t = 0; t < seconds; t += 1.0f / 60) c.Update(1.0f / 60);
    }

    // Shared by all tests of the suite, which should only read the library. Whatever a test
    // changes belongs in its own controller.
    static inline AnimLibrary* library = nullptr;
    static inline bool clean = false;
    static inline std::vector<std::string> warnings;
};

TEST_F(HumanoidContent, LoadsWithoutWarningsAndEveryClipBinds) {
    EXPECT_TRUE(clean);
    // The streamed message is evaluated only when the check fails, so front() is not called on a
    // list without warnings.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    auto skeleton = library->FindSkeleton("Humanoid");
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(skeleton->BoneCount(), 17);
    // Without this check the loop below would pass on a library that had loaded no clips at all.
    EXPECT_FALSE(library->Clips().empty());
    for (const auto& [name, clip] : library->Clips())
        EXPECT_TRUE(ClipBinding(*clip, *skeleton).MissingBones().empty()) << name;
    ASSERT_TRUE(library->FindController("Humanoid"));
    ASSERT_TRUE(library->FindController("Secretary"));
}

TEST_F(HumanoidContent, DeclaresEveryParameterTheGameSets) {
    struct Param {
        const char* name;
        AnimParamType type;
    };
    const Param params[] = {
        {"NormalizedSpeed", AnimParamType::Float}, {"Death", AnimParamType::Trigger},
        {"Fire", AnimParamType::Trigger},          {"ToChairTransition", AnimParamType::Trigger},
        {"DropFromChair", AnimParamType::Trigger}, {"FlipChairRotation", AnimParamType::Trigger},
        {"StartWalking", AnimParamType::Trigger},  {"Dance", AnimParamType::Trigger},
        {"Run", AnimParamType::Trigger},           {"DiveLeft", AnimParamType::Trigger},
        {"DiveRight", AnimParamType::Trigger},     {"IdleStart", AnimParamType::Bool},
        {"FireIdle", AnimParamType::Bool},         {"FireAimIdle", AnimParamType::Bool},
        {"LookingLeft", AnimParamType::Bool},      {"IsHolding", AnimParamType::Bool},
        {"Position", AnimParamType::Int},          {"CustomIdleType", AnimParamType::Int},
    };
    const AnimParameters& declared = library->FindController("Humanoid")->parameters;
    for (const Param& p : params) {
        ParamId id = declared.Find(p.name);
        // Stops the test at a missing name, since Type() needs a valid id. A wrong type is only
        // recorded, so the remaining parameters are still checked.
        ASSERT_TRUE(id.Valid()) << p.name;
        EXPECT_EQ(declared.Type(id), p.type) << p.name;
    }
}

TEST_F(HumanoidContent, StandingPoseFollowsPosition) {
    const char* expected[] = {"StandArmsCrossed", "StandHandsOnHips", "StandPhone", "StandLeaning"};
    AnimController c = Make();
    // The position doubles as the index into the expected names, so 2 gives StandPhone. After the
    // first, each pose is entered from another standing pose rather than from the start.
    for (int position : {2, 0, 3, 1}) {
        c.SetInteger("Position", position);
        Run(c, 1);
        EXPECT_EQ(c.CurrentStateName(), expected[position]);
    }
    // Phone at the ear: the right hand is up by the head.
    c.SetInteger("Position", 2);
    Run(c, 1);
    EXPECT_LT(Distance(World(c, "Hand_R"), World(c, "Head")), 0.2f);
}

TEST_F(HumanoidContent, PlayerRunsFlipsOntoTheChairShootsAndFinishes) {
    AnimController c = Make();
    Run(c, 0.5f);
    c.SetBool("IdleStart", false);
    c.SetFloat("NormalizedSpeed", 0.8f);
    Run(c, 1);
    EXPECT_EQ(c.CurrentStateName(), "PushChair");
    EXPECT_GT(World(c, "Hand_R").z, 0.4f) << "arms forward on the chair";

    c.SetTrigger("ToChairTransition");
    Run(c, 0.2f);
    // The loop below reads the time of the current state, so Salto has to be current by now. It
    // then steps until about 0.68 of that state has played.
    ASSERT_EQ(c.CurrentStateName(), "Salto");
    // Halfway through the flip the character is upside down: head below the feet.
    while (c.NormalizedTime() < 1.5f / 2.2f) c.Update(1.0f / 60);
    EXPECT_LT(World(c, "Head").y, World(c, "Foot_L").y);

    Run(c, 0.5f);  // landing: the ride sets FireIdle, then the seat flip fires a frame later
    c.SetBool("FireIdle", true);
    // This update lets the controller act on FireIdle before the seat flip's trigger arrives, in
    // the order described above.
    c.Update(1.0f / 60);
    c.SetTrigger("FlipChairRotation");
    Run(c, 1.5f);
    EXPECT_EQ(c.CurrentStateName(), "SitFireIdle");
    EXPECT_GT(World(c, "Hand_R").y, World(c, "Head").y) << "gun raised";
    EXPECT_LT(World(c, "Hips").y, 0.6f) << "seated";

    c.SetBool("FireAimIdle", true);
    Run(c, 0.5f);
    EXPECT_EQ(c.CurrentStateName(), "SitAimIdle");
    c.SetTrigger("Fire");
    c.Update(1.0f / 60);
    // One frame after the trigger the shot is still being blended in, so it is found as the next
    // state and not yet as the current one.
    EXPECT_EQ(c.NextState()->name, "SitShot");
    Run(c, 1);
    EXPECT_EQ(c.CurrentStateName(), "SitAimIdle") << "back to aiming after the shot";

    // Both bools are cleared before the drop, so neither still asks for a seated firing pose.
    // After that, the single trigger leads through DropSalto to BossPose without further input.
    c.SetBool("FireAimIdle", false);
    c.SetBool("FireIdle", false);
    c.SetTrigger("DropFromChair");
    Run(c, 0.3f);
    EXPECT_EQ(c.CurrentStateName(), "DropSalto");
    Run(c, 1.5f);
    EXPECT_EQ(c.CurrentStateName(), "BossPose");
    c.SetTrigger("StartWalking");
    Run(c, 0.5f);
    EXPECT_EQ(c.CurrentStateName(), "Walk");
}

TEST_F(HumanoidContent, EnemyReactionsFromAnyPose) {
    struct Case {
        const char* trigger;
        const char* state;
    };
    // The state does not always share its trigger's name: Dance leads to Celebrate here, and Death
    // to Dying.
    const Case cases[] = {{"Run", "Run"},
                          {"DiveLeft", "DiveLeft"},
                          {"DiveRight", "DiveRight"},
                          {"Dance", "Celebrate"},
                          {"Death", "Dying"}};
    for (const Case& k : cases) {
        // A fresh controller for each trigger, put into the leaning pose of position 3, so that no
        // reaction starts from the one before it.
        AnimController c = Make();
        c.SetInteger("Position", 3);
        Run(c, 0.5f);
        c.SetTrigger(k.trigger);
        Run(c, 0.3f);
        EXPECT_EQ(c.CurrentStateName(), k.state) << k.trigger;
    }
    // A dive ends on the side it names; dying ends on the back, behind where the character stood.
    AnimController left = Make(), right = Make(), dead = Make();
    left.SetTrigger("DiveLeft");
    right.SetTrigger("DiveRight");
    dead.SetTrigger("Death");
    for (AnimController* c : {&left, &right, &dead}) Run(*c, 0.95f);
    // Left is -x, right is +x and behind is -z. A head more than 1 to the side shows that the dive
    // moved the body, and one below 0.4 shows that the character is lying down.
    EXPECT_LT(World(left, "Head").x, -1);
    EXPECT_GT(World(right, "Head").x, 1);
    EXPECT_LT(World(dead, "Head").y, 0.4f);
    EXPECT_LT(World(dead, "Head").z, -0.5f);
}

TEST_F(HumanoidContent, EnemyAimsShootsAndCelebratesByIdleType) {
    AnimController c = Make();
    Run(c, 0.5f);
    c.SetBool("FireIdle", false);
    c.SetBool("FireAimIdle", true);
    Run(c, 0.5f);
    EXPECT_EQ(c.CurrentStateName(), "StandAimIdle");
    c.SetTrigger("Fire");
    // A tenth of a second is enough for the shot to become current. Afterwards FireAimIdle is
    // still true, and the character goes back to aiming by itself.
    Run(c, 0.1f);
    EXPECT_EQ(c.CurrentStateName(), "StandShot");
    Run(c, 1);
    EXPECT_EQ(c.CurrentStateName(), "StandAimIdle");

    for (int idleType : {1, 4}) {
        c.Reset();
        // Set after Reset, so the values hold whether or not Reset clears parameters. Type 1 is
        // below 3 and gives Dance; type 4 gives DanceAlt.
        c.SetInteger("CustomIdleType", idleType);
        c.SetTrigger("Dance");
        Run(c, 1.5f);
        EXPECT_EQ(c.CurrentStateName(), idleType < 3 ? "Dance" : "DanceAlt");
    }
}

TEST_F(HumanoidContent, SecretaryHoldsTheJacketUntilToldOtherwise) {
    AnimController c = Make("Secretary");
    // No parameter has been set yet, so HoldJacket must follow from the controller's own starting
    // values.
    Run(c, 0.5f);
    EXPECT_EQ(c.CurrentStateName(), "HoldJacket");
    // One forearm held out level in front.
    Vec3 elbow = World(c, "LowerArm_L"), hand = World(c, "Hand_L");
    // Together the two bounds keep the forearm within about 24 degrees of level: at most 0.08 of
    // height over at least 0.18 of reach.
    EXPECT_NEAR(hand.y, elbow.y, 0.08f);
    EXPECT_GT(hand.z - elbow.z, 0.18f);
    // Let go of, she cheers the player's finish.
    c.SetBool("IsHolding", false);
    Run(c, 0.5f);
    EXPECT_EQ(c.CurrentStateName(), "Celebrate");
}

}  // namespace
}  // namespace eng
