/*
 * Checks the order and number of the hooks a component receives from creation through frames to
 * teardown. Recorder components append their label and the hook's name to a shared log, which the
 * tests clear before the part they care about and then compare as a list. World calls such as
 * Destroy and SetActive are made both from the test body and from inside hooks, where the effect
 * on the running frame matters. The last part covers services that a world keeps by type and tears
 * down with itself.
 */
#include "CoreTestSupport.h"

namespace {

using coretest::Recorder;
using eng::Object;
using Strings = std::vector<std::string>;

class LifecycleTest : public coretest::WorldTest {};

TEST_F(LifecycleTest, ATreeBuiltInOneGoCreatesEverythingBeforeEnablingAnything) {
    // Between BeginBuild and EndBuild the components are added without any hook running, and the
    // hooks still wait for ActivateNewTree after that.
    world.BeginBuild();
    Object& a = world.CreateObject("A");
    Object& b = world.CreateObject("B", &a);
    // The components are added as A, B, A2, yet the expected log runs object by object, A and A2
    // before B. The order comes from the tree, not from when they were added.
    Add(a);
    Add(b);
    Add(a, "A2");
    world.EndBuild();
    EXPECT_TRUE(log.empty());
    world.ActivateNewTree(a);
    EXPECT_EQ(log, (Strings{"A:Create", "A2:Create", "B:Create", "A:Enable", "A2:Enable", "B:Enable"}));
}

TEST_F(LifecycleTest, ActivationRunsItsHooksBeforeItReturns) {
    Object& a = world.CreateObject("A");
    Object& b = world.CreateObject("B", &a);
    Add(a);
    Add(b);
    // Adding to an active object runs Create and Enable at once, so the log is emptied of those
    // first.
    log.clear();
    a.SetActive(false);
    EXPECT_EQ(log, (Strings{"A:Disable", "B:Disable"}));
    log.clear();
    a.SetActive(true);
    EXPECT_EQ(log, (Strings{"A:Enable", "B:Enable"}));
    log.clear();
    // Switching off one component does not touch the child object, so B stays out of the log here.
    a.GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(log, Strings{"A:Disable"});
    // A disabled component stays quiet when its object goes off and on.
    log.clear();
    a.SetActive(false);
    a.SetActive(true);
    EXPECT_EQ(log, (Strings{"B:Disable", "B:Enable"}));
}

TEST_F(LifecycleTest, NothingRunsUnderAnInactiveParentUntilItIsActivated) {
    Object& parent = world.CreateObject("P");
    parent.SetActive(false);
    Object& child = world.CreateObject("C", &parent);
    Recorder& r = Add(child);
    // Neither the object's own switch nor the component's can start anything while the parent is
    // off. Both end up switched on, so activating the parent is the one thing still needed.
    child.SetActive(false);
    child.SetActive(true);
    r.SetEnabled(false);
    r.SetEnabled(true);
    Frames(2);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(r.IsActiveAndEnabled());

    parent.SetActive(true);
    // Create was held back too, not just Enable, and both run inside the parent's SetActive call.
    EXPECT_EQ(log, (Strings{"C:Create", "C:Enable"}));
    EXPECT_TRUE(r.IsActiveAndEnabled());
    // Creation runs once, however often the object comes and goes.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(Only("Create").size(), 1u);
}

TEST_F(LifecycleTest, FirstFrameRunsOnceBeforeTheFirstStepAndUpdate) {
    eng::Time::SetFixedDeltaTime(0.01f);
    Recorder& r = Add(world.CreateObject("A"));
    log.clear();
    // Each 0.02 s frame holds two steps of 0.01 s, so three frames give 6 steps but 3 updates.
    Frames(3, 0.02f);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "A:FirstFrame");
    // The step follows FirstFrame directly: even though physics comes before the updates, the
    // start has to come before both.
    EXPECT_EQ(log[1], "A:Step");
    EXPECT_EQ(r.firstFrames, 1);
    EXPECT_EQ(r.updates, 3);
    EXPECT_EQ(r.afterUpdates, 3);
    EXPECT_EQ(r.steps, 6);
    EXPECT_TRUE(r.HasStarted());
    // Off and on again is not a new start.
    r.SetEnabled(false);
    // The component keeps its started state while it is off, so the frame below brings no second
    // FirstFrame.
    r.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(r.firstFrames, 1);
}

TEST_F(LifecycleTest, AComponentEnabledDuringUpdatesStartsNextFrame) {
    Recorder& a = Add(world.CreateObject("A"));
    Recorder& b = Add(world.CreateObject("B"));
    b.SetEnabled(false);
    Frames(1);
    // B was created after A, so its turn in this update pass would still be to come when A
    // switches it on.
    a.onUpdate = [&](Recorder&) { b.SetEnabled(true); };
    log.clear();
    Frames(1);
    EXPECT_EQ(b.firstFrames, 0);
    EXPECT_EQ(b.updates, 0);
    // The wait covers the AfterUpdate pass of the same frame too, so B cannot get that hook
    // without having started.
    EXPECT_EQ(b.afterUpdates, 0);
    a.onUpdate = nullptr;
    log.clear();
    Frames(1);
    EXPECT_EQ(b.firstFrames, 1);
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(log.front(), "B:FirstFrame");
}

TEST_F(LifecycleTest, AComponentSwitchedOffMidPhaseIsSkipped) {
    Recorder& a = Add(world.CreateObject("A"));
    Recorder& b = Add(world.CreateObject("B"));
    Object& c = world.CreateObject("C");
    Recorder& rc = Add(c);
    Frames(1);
    // A is visited first and switches off the other two before their turns, B through its
    // component and C through its whole object.
    a.onUpdate = [&](Recorder&) {
        b.SetEnabled(false);
        c.SetActive(false);
    };
    log.clear();
    Frames(1);
    EXPECT_EQ(Only("Update"), Strings{"A:Update"});
    // The single update is the one from the frame before the hook was set.
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(rc.updates, 1);
    // Back on, it is visited again, once a frame.
    a.onUpdate = nullptr;
    b.SetEnabled(true);
    c.SetActive(true);
    Frames(2);
    // One earlier update plus the two frames since makes 3; a component listed twice after coming
    // back would reach 5.
    EXPECT_EQ(b.updates, 3);
    EXPECT_EQ(rc.updates, 3);
}

// Hook overrides count however deep in the class tree they are.
struct UpdateCounter : eng::Component {
    int updates = 0;
    void OnUpdate() override { ++updates; }
};
// Inherits the update override and adds one for physics steps, so an instance has to be found for
// both phases although its own class overrides just one.
struct StepCounter : UpdateCounter {
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
};

TEST_F(LifecycleTest, EachPhaseCallsItsOverridesOncePerTurn) {
    Object& o = world.CreateObject("A");
    auto* updater = o.AddComponent<UpdateCounter>();
    auto* stepper = o.AddComponent<StepCounter>();
    eng::Time::SetFixedDeltaTime(0.02f);
    // A 0.04 s frame holds two steps of 0.02 s, so ten frames give 20 steps and 10 updates.
    Frames(10, 0.04f);
    EXPECT_EQ(updater->updates, 10);
    EXPECT_EQ(stepper->updates, 10);
    EXPECT_EQ(stepper->steps, 20);
}

TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrame) {
    Object& parent = world.CreateObject("P");
    Object& child = world.CreateObject("C", &parent);
    Add(parent);
    Add(child);
    Recorder& killer = Add(world.CreateObject("K"));
    std::vector<std::string> gone;
    // The callback is stored under this test's key and holds a reference to a local list, so it
    // must be removed before the test returns.
    world.OnObjectDestroyed.Add(this, [&](Object& o) { gone.push_back(o.Name()); });
    // With physics steps off, no Step entries can mix into the exact log compared below.
    eng::Time::SetFixedDeltaTime(0);
    Frames(1);
    bool sawPointerAlive = false;
    killer.onUpdate = [&](Recorder&) {
        world.Destroy(parent);
        // Destroy marks the object at once but deletes it later, so code already holding the
        // pointer can still use it for the rest of the frame.
        sawPointerAlive =
            parent.IsDestroyed() && child.GetComponent<Recorder>() != nullptr && parent.Name() == "P";
    };
    log.clear();
    Frames(1);
    EXPECT_TRUE(sawPointerAlive);
    // The doomed pair still got their updates this frame; teardown disables all, then destroys all.
    EXPECT_EQ(log, (Strings{"P:Update", "C:Update", "K:Update", "P:AfterUpdate", "C:AfterUpdate",
                            "K:AfterUpdate", "P:Disable", "C:Disable", "P:Destroy", "C:Destroy"}));
    EXPECT_EQ(gone, (Strings{"P", "C"}));
    EXPECT_EQ(world.Scenes().front()->FindRoot("P"), nullptr);
    world.OnObjectDestroyed.RemoveKey(this);
}

TEST_F(LifecycleTest, DelayedDestructionCountsGameSeconds) {
    Object& o = world.CreateObject("A");
    Add(o);
    // At half speed a 0.1 s frame counts 0.05 game seconds: nine frames reach 0.45 and the tenth
    // reaches 0.5.
    eng::Time::SetTimeScale(0.5f);
    world.Destroy(o, 0.5f);
    EXPECT_FALSE(o.IsDestroyed());
    Frames(9, 0.1f);
    EXPECT_TRUE(Only("Destroy").empty());
    Frames(1, 0.1f);
    EXPECT_EQ(Only("Destroy"), Strings{"A:Destroy"});
    EXPECT_TRUE(world.Scenes().front()->Roots().empty());
}

TEST_F(LifecycleTest, ADelayedDestructionDiesWithAnAncestorDestroyedFirst) {
    Object& parent = world.CreateObject("P");
    Object& child = world.CreateObject("C", &parent);
    world.Destroy(child, 1.0f);
    // The parent goes at the end of the next frame and takes the child along, long before the
    // child's own second is up.
    world.Destroy(parent);
    Frames(1);
    Frames(100, 0.1f);  // the timed entry must not reach the freed child
    EXPECT_TRUE(world.Scenes().front()->Roots().empty());
}

TEST_F(LifecycleTest, AComponentCanBeDestroyedAlone) {
    Object& o = world.CreateObject("A");
    Recorder& doomed = Add(o, "doomed");
    Add(o, "kept");
    log.clear();
    world.Destroy(doomed);
    // A lookup skips the doomed component at once, even though it still gets its update in the
    // frame below.
    EXPECT_EQ(o.GetComponent<Recorder>()->label, "kept");
    Frames(1);
    EXPECT_EQ(Only("Disable"), Strings{"doomed:Disable"});
    EXPECT_EQ(Only("Destroy"), Strings{"doomed:Destroy"});
    EXPECT_EQ(Only("Update"), (Strings{"doomed:Update", "kept:Update"}));
    ASSERT_EQ(o.Components().size(), 1u);
    Frames(1);
    // The log was not cleared in between, so the one new entry is the second update of the kept
    // component.
    EXPECT_EQ(Only("Update"), (Strings{"doomed:Update", "kept:Update", "kept:Update"}));
}

TEST_F(LifecycleTest, TeardownHooksMayDestroyMore) {
    Object& a = world.CreateObject("A");
    Object& b = world.CreateObject("B");
    Object& c = world.CreateObject("C");
    Recorder& ra = Add(a);
    Recorder& sibling = Add(a, "A2");
    Add(b);
    Recorder& rc = Add(c);
    // While A goes, one hook kills its own sibling component and another a whole object.
    ra.onDisable = [&](Recorder&) { world.Destroy(sibling); };
    // B is doomed while the teardown is already running, and the log below shows it gone within
    // the same frame.
    ra.onDestroy = [&](Recorder&) { world.Destroy(b); };
    rc.onDestroy = [&](Recorder&) { world.Destroy(c); };
    world.Destroy(a);
    Frames(1);
    EXPECT_EQ(Only("Destroy"), (Strings{"A:Destroy", "A2:Destroy", "B:Destroy"}));
    EXPECT_EQ(world.Scenes().front()->Roots(), std::vector<Object*>{&c});
    // Two more frames show that nothing was left queued to be torn down a second time.
    Frames(2);
    EXPECT_EQ(Only("Destroy").size(), 3u);
}

}  // namespace

// Services are found by type once and kept; as the world goes, newest first, one that looks another up
// in its teardown must find only those still there, never one already gone.
struct OlderService : eng::WorldService {
    // The world passes itself to the constructor, and the service keeps the reference for the
    // lookup in its destructor.
    explicit OlderService(eng::World& w) : world(w) {}
    ~OlderService() override;
    eng::World& world;
    // The answer is static because it is written as the service dies and read afterwards. It
    // starts at -1 so that a destructor that did not run cannot pass for the expected 0.
    static inline int youngerSeenInTeardown = -1;
};
struct YoungerService : eng::WorldService {
    explicit YoungerService(eng::World&) {}
};
// Defined down here because the lookup names YoungerService, which is declared after the class.
OlderService::~OlderService() {
    youngerSeenInTeardown = world.FindService<YoungerService>() != nullptr;
}

TEST(WorldServices, OneOfEachTypeFoundAgainAndGoneOnceTornDown) {
    {
        // The inner block ends the world, and with it the services, before the recorded answer is
        // checked.
        eng::World world;
        // The order of these two calls matters: the service asked for first is torn down last, so
        // the younger one is already gone when this one looks for it.
        OlderService& older = world.GetService<OlderService>();
        YoungerService& younger = world.GetService<YoungerService>();
        EXPECT_EQ(&world.GetService<OlderService>(), &older);
        EXPECT_EQ(world.FindService<YoungerService>(), &younger);
        EXPECT_EQ(world.FindService<eng::WorldService>(), &older) << "the first that is one";
    }
    EXPECT_EQ(OlderService::youngerSeenInTeardown, 0);
}
