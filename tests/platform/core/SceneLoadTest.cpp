/*
 * Loads small JSON scenes from a temporary content folder and checks what the world holds
 * afterwards and in which order the recorders' hooks ran. LoadScene merely queues a request;
 * FlushEndOfFrame carries it out, so a test either flushes by hand or runs whole frames before it
 * looks at the result.
 */
#include "CoreTestSupport.h"
#include "platform/core/ContentLibrary.h"

namespace {

using coretest::Recorder;
using eng::LoadMode;
using eng::Time;
using Strings = std::vector<std::string>;

// Main: two roots that refer to each other, one with a child. Extra: one root. Chain: loads Extra
// from a creation hook.
class SceneLoadTest : public coretest::WorldTest {
protected:
    SceneLoadTest() {
        // The position in this list is the scene's number: Main is 0 and Extra is 1.
        content.Write("scenes.json", R"({"scenes": ["Main", "Extra", "Chain"]})");
        // A peer names an object by its id, optionally followed by a path below it, as in "#a/A1".
        // A refers to B, which comes later in the file.
        content.Write("scenes/Main.json", R"({"objects": [
            {"name": "A", "id": "a", "components": [{"type": "TestRecorder", "peer": "#b"}],
             "children": [{"name": "A1", "components": [{"type": "TestRecorder", "peer": "#a"}]}]},
            {"name": "B", "id": "b", "components": [{"type": "TestRecorder", "peer": "#a/A1"}]}
        ]})");
        content.Write("scenes/Extra.json",
                      R"({"objects": [{"name": "X", "components": [{"type": "TestRecorder"}]}]})");
        content.Write(
            "scenes/Chain.json",
            R"({"objects": [{"name": "C", "components": [{"type": "TestRecorder", "loadOnCreate": "Extra"}]}]})");
        std::string error;
        EXPECT_TRUE(library.LoadIndex(error)) << error;
        world.SetContent(&library);
    }
    Strings SceneNames() const {
        Strings out;
        for (auto& s : world.Scenes()) out.push_back(s->Name());
        return out;
    }
    // Declared before the library, whose initializer reads the folder's root.
    coretest::TempContent content;
    eng::ContentLibrary library{content.root};
};

TEST_F(SceneLoadTest, ALoadedSceneCreatesEverythingBeforeItEnablesAnything) {
    world.LoadScene("Main", LoadMode::Single);
    EXPECT_TRUE(log.empty());  // queued until the end of the frame
    world.FlushEndOfFrame();
    EXPECT_EQ(log, (Strings{"A:Create", "A1:Create", "B:Create", "A:Enable", "A1:Enable", "B:Enable"}));
    std::vector<Recorder*> all;
    world.FindObjectsOfType(all);
    ASSERT_EQ(all.size(), 3u);
    // A's create hook runs before B's, yet A must already see B as its peer, so references are
    // resolved before the first hook.
    for (Recorder* r : all) EXPECT_TRUE(r->peerSetAtCreate) << r->Label();
    EXPECT_EQ(all[2]->peer->Name(), "A1");
    EXPECT_EQ(world.FindScene("Main")->BuildIndex(), 0);
}

TEST_F(SceneLoadTest, ASingleLoadReplacesEveryScene) {
    world.LoadScene("Main", LoadMode::Single);
    // Requests run in the order they were queued: the other way round, the single load would
    // remove Extra again.
    world.LoadScene(1, LoadMode::Additive);
    world.FlushEndOfFrame();
    EXPECT_EQ(SceneNames(), (Strings{"Main", "Extra"}));

    Recorder* x = world.FindObjectOfType<Recorder>();
    ASSERT_NE(x, nullptr);
    bool stillThere = false;
    // The load is asked for from inside an update of an object that it will remove, so the old
    // scenes have to survive until the frame ends.
    x->onUpdate = [&](Recorder& self) {
        self.GetWorld().LoadScene("Extra", LoadMode::Single);
        stillThere = self.GetWorld().FindScene("Main") != nullptr;
        self.onUpdate = nullptr;
    };
    Frames(1);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(SceneNames(), Strings{"Extra"});
    // The four are A, A1, B and the first Extra's X; the X of the newly loaded Extra stays alive.
    EXPECT_EQ(Only("Destroy").size(), 4u);
}

TEST_F(SceneLoadTest, LoadsQueuedWhileLoadingRunInTheSameFlush) {
    world.LoadScene("Chain", LoadMode::Single);
    world.FlushEndOfFrame();
    // Creating C queues Extra while the flush is already running, and one flush must still empty
    // the queue. Chain remains, so that load is additive.
    EXPECT_EQ(SceneNames(), (Strings{"Chain", "Extra"}));
    EXPECT_EQ(Only("Enable"), (Strings{"C:Enable", "X:Enable"}));
}

TEST_F(SceneLoadTest, OnlyASingleLoadRestartsTheSceneClock) {
    world.LoadScene("Main", LoadMode::Single);
    world.FlushEndOfFrame();
    Frames(30, 0.1f);
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 3.0, 1e-4);
    world.LoadScene("Extra", LoadMode::Additive);
    Frames(1, 0.1f);
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 3.1, 1e-4);
    world.LoadScene("Extra", LoadMode::Single);
    Frames(1, 0.1f);
    // The load happens at the end of this frame, after its 0.1 seconds were counted, so the clock
    // reads 0 and not 0.1.
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.0, 1e-6);
    Frames(5, 0.1f);
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.5, 1e-4);
}

TEST_F(SceneLoadTest, AMissingSceneIsAWarning) {
    world.LoadScene("Nowhere", LoadMode::Additive);
    // The index lists three scenes, so 7 is out of range. Both failures leave the world without
    // scenes, and the warning tells which name or position was asked for.
    world.LoadScene(7, LoadMode::Additive);
    world.FlushEndOfFrame();
    EXPECT_TRUE(world.Scenes().empty());
    EXPECT_TRUE(capture.HasWarningContaining("Nowhere"));
    EXPECT_TRUE(capture.HasWarningContaining("position 7"));
}

}  // namespace
