// Pools hand out copies made once, in a fixed rotation.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/Pool.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {
namespace {

namespace fs = std::filesystem;

// Counts how often its object is restarted.
class Restarts : public eng::Component {
public:
    // A test reads these before a hand-out and checks how far they move, because earlier hand-outs
    // of the same copy have counted too.
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    static void Describe(eng::TypeBuilder<Restarts>&) {}
};

// Writes a one-scene content folder, loads it into a real world and runs one frame, so each test
// starts with a pool of three inactive copies. The world gets only a bare pointer to the content,
// so content is declared before it: members are destroyed in reverse order and the world goes
// first.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::TypeRegistry::RegisterComponent<Restarts>("PoolTestRestarts");
        eng::Log::SetEchoToStderr(false);
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("tarvo-pool-" + std::to_string(::getpid()));
        fs::create_directories(root / "templates");
        fs::create_directories(root / "scenes");
        std::ofstream(root / "scenes.json") << R"({"scenes": ["Pools"]})";
        std::ofstream(root / "templates" / "Shot.json")
            << R"({"root": {"name": "Shot", "components": [{"type": "PoolTestRestarts"}]}})";
        // The parent "#pools" matches the id of the object that carries the manager, so the three
        // copies become children of that object and the tests can reach them through Children().
        std::ofstream(root / "scenes" / "Pools.json") << R"({"objects": [
            {"name": "Pools", "id": "pools", "components": [{"type": "PoolManager", "pools": [
                {"tag": "Shot", "pooledTemplate": "Shot", "parent": "#pools", "size": 3}]}]}]})";
        content = std::make_unique<eng::ContentLibrary>(root);
        std::string error;
        ASSERT_TRUE(content->LoadIndex(error)) << error;
        world.SetContent(content.get());
        // The content has to be set before a scene can be loaded by name, and the manager is asked
        // for last, once the scene holding its component is up.
        world.LoadScene("Pools", eng::LoadMode::Single);
        world.FlushEndOfFrame();
        world.Frame(1 / 60.0f);  // first frame: the pools fill
        manager = PoolManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        fs::remove_all(root);
        eng::Log::SetEchoToStderr(true);
    }

    fs::path root;
    std::unique_ptr<eng::ContentLibrary> content;
    eng::World world;
    PoolManager* manager = nullptr;
};

TEST_F(PoolTest, TheFourthSpawnOfAPoolOfThreeTakesOverTheFirstMovedAndRestarted) {
    eng::Object& pools = *world.Scenes().front()->Roots().front();
    ASSERT_EQ(pools.Children().size(), 3u);
    for (eng::Object* copy : pools.Children()) EXPECT_FALSE(copy->ActiveSelf());

    eng::Object* first = manager->SpawnFromPool("Shot", {1, 0, 0}, eng::Quat::Identity());
    eng::Object* second = manager->SpawnFromPool("Shot", {2, 0, 0}, eng::Quat::Identity());
    eng::Object* third = manager->SpawnFromPool("Shot", {3, 0, 0}, eng::Quat::Identity());
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    Restarts* r = first->GetComponent<Restarts>();
    // The first hand-out has already enabled this copy, so the takeover is measured as a change
    // from these counts.
    int enablesBefore = r->enables, disablesBefore = r->disables;

    eng::Object* fourth = manager->SpawnFromPool("Shot", {4, 5, 6}, eng::Quat::Euler(0, 90, 0));
    EXPECT_EQ(fourth, first) << "a still-active copy is taken over";
    EXPECT_EQ(fourth->Position(), (eng::Vec3{4, 5, 6}));
    // Moving an active copy would leave both counts as they were; one step in each shows that it
    // was switched off and on again for its new use.
    EXPECT_EQ(r->disables, disablesBefore + 1);
    EXPECT_EQ(r->enables, enablesBefore + 1);
    EXPECT_EQ(pools.Children().size(), 3u) << "nothing is made after the first frame";
}

// Whoever kept a handle to an earlier hand-out of a copy (a camera following a bullet, a sequence
// watching an effect) must not find the copy's next use behind it.
TEST_F(PoolTest, EachHandOutIsANewIssueThatLeavesHandlesToTheEarlierOneStale) {
    eng::Object* first = manager->SpawnFromPool("Shot", {1, 0, 0}, eng::Quat::Identity());
    ASSERT_NE(first, nullptr);
    // The copy keeps its address from one use to the next, so a raw pointer cannot tell the uses
    // apart. The handles can: they resolve until this same copy is handed out again.
    eng::ObjectHandle firstUse = first;
    eng::Handle<Restarts> firstRestarts = first->GetComponent<Restarts>();
    manager->SpawnFromPool("Shot", {2, 0, 0}, eng::Quat::Identity());
    manager->SpawnFromPool("Shot", {3, 0, 0}, eng::Quat::Identity());
    EXPECT_EQ(firstUse.Get(), first) << "the other copies leave it alone";

    eng::Object* again = manager->SpawnFromPool("Shot", {4, 0, 0}, eng::Quat::Identity());
    ASSERT_EQ(again, first);
    EXPECT_EQ(firstUse.Get(), nullptr);
    EXPECT_EQ(firstRestarts.Get(), nullptr) << "its components are re-issued with it";
    EXPECT_EQ(eng::ObjectHandle(again).Get(), again);
}

// A copy destroyed under the pool (its parent went) is passed over, not handed out.
TEST_F(PoolTest, ADestroyedCopyIsPassedOverAndAPoolOfOnlyDestroyedCopiesWarns) {
    eng::Object& pools = *world.Scenes().front()->Roots().front();
    world.Destroy(*pools.Children()[0]);
    eng::Object* taken = manager->SpawnFromPool("Shot", {1, 0, 0}, eng::Quat::Identity());
    // Rotation would begin with the first copy, so getting the second shows the skip. The index
    // relies on the destroyed copy still being listed as child 0.
    EXPECT_EQ(taken, pools.Children()[1]);
    // This walks the child list while destroying its entries, the first of them for the second
    // time, so Destroy must neither shorten the list at once nor object to a repeat.
    for (eng::Object* copy : pools.Children()) world.Destroy(*copy);
    eng::LogCapture capture;
    EXPECT_EQ(manager->SpawnFromPool("Shot", {}, eng::Quat::Identity()), nullptr);
    EXPECT_TRUE(capture.HasWarningContaining("every copy of the pool \"Shot\" was destroyed"));
}

TEST_F(PoolTest, AnUnknownTagWarnsWithTheTagAndGivesNothing) {
    eng::LogCapture capture;
    EXPECT_EQ(manager->SpawnFromPool("Missile", {}, eng::Quat::Identity()), nullptr);
    EXPECT_TRUE(capture.HasWarningContaining("Pool with tag : Missile doesn't exist."));
}

// A size no level needs (a typo, a damaged file) must not exhaust memory and end the game.
TEST_F(PoolTest, AnAbsurdSizeMakesTheLargestPoolWithAWarning) {
    // The pool was already filled with three copies in SetUp. Running InitPools again must end at
    // exactly the limit, so the earlier three are not counted on top.
    manager->pools.front().size = 1000000000;
    eng::LogCapture capture;
    manager->InitPools();
    EXPECT_EQ(manager->PoolSize("Shot"), Pool::kMaxSize);
    EXPECT_TRUE(capture.HasWarningContaining("the pool \"Shot\" asks for 1000000000 copies"));
}

}  // namespace
}  // namespace Brantik
