// Handles to objects and components: live while that issue of the thing lives, nothing once it is
// destroyed or re-issued, never fooled by a reused slot, a wrapped generation or another world.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/Handle.h"
#include "platform/core/HandleTable.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace {

// An empty component, there so that the tests have something other than an object to point a
// handle at.
class Probe : public eng::Component {};

TEST(HandleTableTest, AFreedSlotIsReusedUnderANewGenerationAndTheOldIssueStaysStale) {
    eng::HandleTable table;
    int a = 0, b = 0;
    // An issue pairs a slot index with a generation, and Resolve returns the pointer only while
    // both match the slot's present state.
    eng::HandleTable::Issue first = table.Add(&a);
    EXPECT_EQ(table.Resolve(first.index, first.generation), &a);
    table.Free(first);
    EXPECT_EQ(table.Resolve(first.index, first.generation), nullptr);

    // The index comes back with a new generation, which is what tells the old issue apart from the
    // new one.
    eng::HandleTable::Issue second = table.Add(&b);
    EXPECT_EQ(second.index, first.index) << "the slot is reused";
    EXPECT_NE(second.generation, first.generation);
    EXPECT_EQ(table.Resolve(second.index, second.generation), &b);
    EXPECT_EQ(table.Resolve(first.index, first.generation), nullptr) << "never the new thing";
    EXPECT_EQ(table.Resolve(second.index, 0), nullptr) << "generation 0 is the null handle's";
    EXPECT_EQ(table.Resolve(12345, second.generation), nullptr) << "an index past the table";
}

TEST(HandleTableTest, ASlotWhoseGenerationsAreUsedUpIsRetiredInsteadOfWrapping) {
    // Generations 1 and 2 only: the third issue of one thing cannot reuse the slot.
    eng::HandleTable table(3);
    int thing = 0;
    eng::HandleTable::Issue one = table.Add(&thing);
    // Reissue keeps the thing and its slot but moves to the next generation, so earlier issues
    // stop resolving at once.
    eng::HandleTable::Issue two = table.Reissue(one);
    EXPECT_EQ(two.index, one.index);
    EXPECT_EQ(table.Resolve(one.index, one.generation), nullptr);
    EXPECT_EQ(table.Resolve(two.index, two.generation), &thing);

    // The slot has used generations 1 and 2, so the thing moves to another slot. Wrapping back to
    // 1 would bring the very first issue to life again.
    eng::HandleTable::Issue three = table.Reissue(two);
    EXPECT_NE(three.index, two.index) << "the spent slot's thing moves on";
    EXPECT_EQ(table.Resolve(three.index, three.generation), &thing);
    EXPECT_EQ(table.Resolve(two.index, two.generation), nullptr);
    // The retired slot does not count as live, so the one thing in the table still counts once.
    EXPECT_EQ(table.LiveSlots(), 1u);

    table.Free(three);
    int other = 0;
    // Two slots are now without a thing, the retired one and the one just freed, and Add has to
    // choose the freed one.
    eng::HandleTable::Issue next = table.Add(&other);
    EXPECT_EQ(next.index, three.index) << "the spent slot is never handed out again";
    EXPECT_EQ(table.Resolve(one.index, one.generation), nullptr);
    EXPECT_EQ(table.Resolve(two.index, two.generation), nullptr);
}

// Builds a small tree of root, child and a component on the child, which takes three handle slots.
// The world is declared first because the members after it are made from it.
class HandleTest : public ::testing::Test {
public:  // the case table below reaches in
    eng::World world;
    eng::Object& root = world.CreateObject("root");
    eng::Object& child = world.CreateObject("child", &root);
    Probe* probe = child.AddComponent<Probe>();
};

TEST_F(HandleTest, ANullHandleResolvesToNothing) {
    eng::ObjectHandle none;
    // The cast picks a null pointer of the component's own type, so this covers the conversion
    // from a pointer rather than the default handle.
    eng::Handle<Probe> noProbe = static_cast<Probe*>(nullptr);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_TRUE(noProbe.IsNull());
    EXPECT_EQ(noProbe.Get(), nullptr);
    EXPECT_EQ(none, eng::ObjectHandle(nullptr));
}

// Each way a thing goes, and what its handles (and its neighbours') resolve to at once and after
// the end-of-frame flush.
struct EndCase {
    const char* name;
    std::function<void(HandleTest&)> end;
    // These say whether the handle taken beforehand must stop resolving, not whether the thing
    // itself is deleted.
    bool rootGoes, childGoes, probeGoes;
};

// Combines the tree fixture with a case parameter, so each case starts from a fresh world and may
// tear it apart.
class HandleEndTest : public HandleTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(HandleEndTest, HandlesGoStaleAtOnceAndStayStaleAfterTheFlush) {
    const EndCase& c = GetParam();
    // The handles are taken before the case acts, since one made afterwards could carry the new
    // generation.
    eng::ObjectHandle rootHandle = root, childHandle = child;
    eng::Handle<Probe> probeHandle = probe;
    c.end(*this);
    // The first pass looks while destroyed things still wait in memory for the flush, the second
    // after it has deleted them. The answers must be the same, so a handle cannot depend on
    // whether the memory is still there.
    for (bool flushed : {false, true}) {
        if (flushed) world.FlushEndOfFrame();
        SCOPED_TRACE(flushed ? "after the flush" : "before the flush");
        EXPECT_EQ(rootHandle.Get() == nullptr, c.rootGoes);
        EXPECT_EQ(childHandle.Get() == nullptr, c.childGoes);
        EXPECT_EQ(probeHandle.Get() == nullptr, c.probeGoes);
        EXPECT_FALSE(probeHandle.IsNull()) << "stale is not null: the handle was set";
    }
}

// Reissuing ends the old handles although nothing is destroyed, and deactivating leaves them live.
// Destroying the child or the root also takes whatever sits below it, while destroying the
// component leaves both objects reachable.
INSTANTIATE_TEST_SUITE_P(
    WaysAThingGoes, HandleEndTest,
    ::testing::Values(
        EndCase{"TheRootDestroyed", [](HandleTest& t) { t.world.Destroy(t.root); }, true, true, true},
        EndCase{"TheChildDestroyed", [](HandleTest& t) { t.world.Destroy(t.child); }, false, true, true},
        EndCase{"TheComponentDestroyed", [](HandleTest& t) { t.world.Destroy(*t.probe); }, false, false,
                true},
        EndCase{"TheTreeReissued", [](HandleTest& t) { t.world.Reissue(t.root); }, true, true, true},
        EndCase{"DeactivatedOnly", [](HandleTest& t) { t.root.SetActive(false); }, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandleTest, ADelayedDestructionLeavesTheHandleLiveUntilItIsDue) {
    eng::ObjectHandle handle = child;
    world.Destroy(child, 0.5f);
    world.Frame(0.25f);
    EXPECT_EQ(handle.Get(), &child);
    // The two frames add up to 0.55 s, past the 0.5 s delay; after the first one just 0.25 s had
    // gone by.
    world.Frame(0.3f);
    EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(HandleTest, AReissuedTreeResolvesUnderItsNewHandlesOnly) {
    eng::ObjectHandle before = child;
    eng::Handle<Probe> probeBefore = probe;
    world.Reissue(root);
    eng::ObjectHandle after = child;
    eng::Handle<Probe> probeAfter = probe;
    // The index stays the same while the handles differ, so the change has to be in the
    // generation.
    EXPECT_NE(after, before);
    EXPECT_EQ(after.Id().index, before.Id().index) << "the copy keeps its slot";
    EXPECT_EQ(after.Get(), &child);
    EXPECT_EQ(probeAfter.Get(), probe);
    EXPECT_EQ(before.Get(), nullptr);
    EXPECT_EQ(probeBefore.Get(), nullptr);
}

TEST_F(HandleTest, ANewObjectInAFreedSlotIsNotReachedThroughTheOldHandle) {
    eng::ObjectHandle old = child;
    world.Destroy(child);
    // A destroyed object gives its slot back at the flush; without it the loop below would find no
    // reused slot.
    world.FlushEndOfFrame();
    // Every slot freed so far is in use again after a few new objects.
    eng::Object* reusing = nullptr;
    // Destroying the child frees two slots, its own and its component's, so the first new object
    // may land in the component's. A few tries are allowed for that.
    for (int i = 0; i < 4 && !reusing; ++i) {
        eng::Object& o = world.CreateObject("new");
        if (eng::ObjectHandle(o).Id().index == old.Id().index) reusing = &o;
    }
    ASSERT_NE(reusing, nullptr) << "the freed slot is reused";
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(eng::ObjectHandle(reusing).Get(), reusing);
}

TEST_F(HandleTest, AHandleResolvesInItsOwnWorldOnlyAndToNothingOnceThatWorldIsGone) {
    eng::ObjectHandle here = child;
    // The second world becomes the current one while the first still exists, so the first handle
    // must not be looked up in whichever world is current.
    auto other = std::make_unique<eng::World>();
    eng::Object& there = other->CreateObject("there");
    eng::ObjectHandle thereHandle = there;
    // Same first slots in both tables: only the world tells them apart.
    EXPECT_EQ(here.Get(), &child);
    EXPECT_EQ(thereHandle.Get(), &there);
    // The handle outlives its world here, so resolving it must notice that the world is gone
    // without reading its table.
    other.reset();
    EXPECT_EQ(thereHandle.Get(), nullptr);
    EXPECT_EQ(here.Get(), &child);
}

TEST_F(HandleTest, ATornDownTreeGivesBackTheSlotsOfItsObjectsAndComponents) {
    size_t before = world.HandleSlots();
    world.Destroy(root);
    EXPECT_EQ(world.HandleSlots(), before) << "the slots are kept until the objects are deleted";
    world.FlushEndOfFrame();
    // The three slots are those of the root, the child and the probe component.
    EXPECT_EQ(world.HandleSlots(), before - 3);
}

}  // namespace
