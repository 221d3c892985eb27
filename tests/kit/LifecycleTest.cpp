// The play cycle's spine: registration with the game manager, the five broadcasts and their guards,
// singletons, the debug keys, the saves on pause and quit, sequences and the level choice.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "kit/GameBehaviour.h"
#include "kit/GameManager.h"
#include "kit/LevelGenerator.h"
#include "kit/SaveManager.h"
#include "kit/Sequence.h"
#include "kit/Singleton.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Storage.h"

namespace Brantik {
namespace {

namespace fs = std::filesystem;

// Drives the kit's components inside a real eng::World and checks what they hear and in which
// order. Listeners append "name:Event" strings to the journal, which the fixture points at its own
// log for the length of one test, so a whole run of broadcasts can be compared as one vector.
// TestManager makes the broadcasts callable directly, while world frames, key presses and pause or
// quit notifications drive the rest. The sequence and level tests at the end use no fixture and
// build their own world.
std::vector<std::string>* journal = nullptr;

// Records every notification it hears as "name:Event".
class Listener : public GameBehaviour {
public:
    // AddListener sets this only after AddComponent returns, so an event heard during the add
    // itself would be logged with an empty name.
    std::string name;
    std::function<void(Listener&, const char*)> onNotify;

protected:
    // The event is journalled before the hook runs, so the log keeps the order of delivery even
    // when the hook disables another listener.
    void Hear(const char* what) {
        if (journal) journal->push_back(name + ":" + what);
        if (onNotify) onNotify(*this, what);
    }
    void OnGameStart() override { Hear("GameStart"); }
    void OnGameEnd() override { Hear("GameEnd"); }
    void OnLevelStart() override { Hear("LevelStart"); }
    void OnLevelEnd() override { Hear("LevelEnd"); }
};

// Exposes the protected broadcasts.
class TestManager : public GameManager {
public:
    using GameManager::GameEnd;
    using GameManager::GameStart;
    using GameManager::LevelFailed;
    using GameManager::LevelStart;
    using GameManager::LevelSuccess;
};

// A type of its own gives this test its own Singleton instantiation, shared with no other class.
class Unique : public Singleton<Unique> {};

class LifecycleTest : public ::testing::Test {
protected:
    // The data folder is set before the manager exists, so that saves land in it. Process id and
    // test name keep parallel runs apart, and leftovers under the same name are removed first
    // because several tests check that no save file exists.
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        folder =
            fs::temp_directory_path() / ("tarvo-life-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        eng::Storage::SetDataFolder(folder);
        journal = &log;
        managerObject = &world.CreateObject("GameManager");
        manager = managerObject->AddComponent<TestManager>();
    }
    void TearDown() override {
        // The world is declared before the log and is therefore destroyed after it. With the
        // journal still set, a listener that heard something during that destruction would push
        // into a dead vector.
        journal = nullptr;
        fs::remove_all(folder);
        eng::Log::SetEchoToStderr(true);
    }
    Listener& AddListener(const std::string& name) {
        Listener* l = world.CreateObject(name).AddComponent<Listener>();
        l->name = name;
        return *l;
    }

    eng::World world;
    fs::path folder;
    std::vector<std::string> log;
    eng::Object* managerObject = nullptr;
    TestManager* manager = nullptr;
};

TEST_F(LifecycleTest, BroadcastsReachComponentsInRegistrationOrderWithTheirGuards) {
    Listener& a = AddListener("a");
    Listener& b = AddListener("b");
    Listener& c = AddListener("c");
    // Disabled and enabled again: b moves to the end.
    b.SetEnabled(false);
    b.SetEnabled(true);
    ASSERT_EQ(manager->GameBehaviours(), (std::vector<GameBehaviour*>{&a, &c, &b}));

    manager->GameStart();   // also starts the level
    manager->LevelStart();  // already started: nothing more
    // One broadcast reaches the whole list before the next begins: GameStart goes to a, c and b,
    // and only then does LevelStart go to a.
    EXPECT_EQ(log, (std::vector<std::string>{"a:GameStart", "c:GameStart", "b:GameStart", "a:LevelStart",
                                             "c:LevelStart", "b:LevelStart"}));
    EXPECT_TRUE(manager->IsLevelStarted());
    EXPECT_TRUE(a.IsGameStarted());
    EXPECT_FALSE(a.IsGameEnded());
}

// Both calls end something that never began, so the guards must stop them before any listener is
// reached.
TEST_F(LifecycleTest, GameEndBeforeAnyStartDeliversNothing) {
    AddListener("a");
    manager->GameEnd();
    manager->LevelFailed();
    EXPECT_TRUE(log.empty());
}

// The first outcome of a level stands: a win after a loss neither advances nor saves, and a second
// win does not add a second level.
TEST_F(LifecycleTest, TheFirstOutcomeOfALevelStands) {
    AddListener("a");
    manager->GameStart();
    log.clear();
    manager->LevelFailed();
    EXPECT_FALSE(fs::exists(SaveManager::SavePath())) << "a failure does not save";
    manager->LevelSuccess();
    // The single entry comes from the loss. The win after it adds neither a second LevelEnd nor a
    // GameEnd.
    EXPECT_EQ(log, (std::vector<std::string>{"a:LevelEnd"}));
    EXPECT_TRUE(manager->LevelHasEnded());
    EXPECT_EQ(SaveManager::currentSave().level, 1);
    EXPECT_FALSE(fs::exists(SaveManager::SavePath())) << "a late win saves nothing";

    // The next play cycle brings a new manager, whose level can be won, once.
    world.Destroy(*managerObject);
    world.FlushEndOfFrame();
    managerObject = &world.CreateObject("GameManager");
    manager = managerObject->AddComponent<TestManager>();
    AddListener("b");
    manager->GameStart();
    log.clear();
    manager->LevelSuccess();
    manager->LevelSuccess();
    // Listener "a" is still in the world but registered with the old manager, so the new one
    // reaches only "b". The second win adds no entries.
    EXPECT_EQ(log, (std::vector<std::string>{"b:LevelEnd", "b:GameEnd"}));
    EXPECT_EQ(SaveManager::currentSave().level, 2);
    // Reading the file back shows that level 2 reached the disk and not just the save in memory.
    auto saved = SaveManager::LoadGame();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level, 2);
}

TEST_F(LifecycleTest, AComponentDisabledByACallbackStillHearsTheRunningBroadcastOnly) {
    Listener& a = AddListener("a");
    Listener& b = AddListener("b");
    // "a" registered first, so its hook disables "b" before the running broadcast gets to it.
    a.onNotify = [&](Listener&, const char* what) {
        if (std::string(what) == "GameStart") b.SetEnabled(false);
    };
    manager->GameStart();
    // The walk is over the list as it was: b hears the game start, then is gone for the level start.
    EXPECT_EQ(log, (std::vector<std::string>{"a:GameStart", "b:GameStart", "a:LevelStart"}));
}

TEST_F(LifecycleTest, RegistrationIgnoresDuplicatesAndComponentsEnabledBeforeTheManager) {
    world.Destroy(*managerObject);
    world.FlushEndOfFrame();
    Listener& early = AddListener("early");
    manager = world.CreateObject("GameManager").AddComponent<TestManager>();
    Listener& late = AddListener("late");
    // Announces "late" a second time by hand; it already registered when it was added, and the
    // list must still hold it once. "early" was announced before any manager was there to listen.
    GameBehaviour::OnEnabling().Invoke(&late);
    EXPECT_EQ(manager->GameBehaviours(), (std::vector<GameBehaviour*>{&late}));
    manager->GameStart();
    EXPECT_FALSE(early.IsGameStarted());
}

TEST_F(LifecycleTest, ASecondSingletonWarnsAndRemovesItsOwnObject) {
    // The capture must exist before the second component is added, since the warning is raised
    // during that add.
    eng::LogCapture capture;
    Unique* first = world.CreateObject("first").AddComponent<Unique>();
    eng::Object& secondObject = world.CreateObject("second");
    secondObject.AddComponent<Unique>();
    EXPECT_EQ(Unique::Instance(), first);
    EXPECT_TRUE(capture.HasWarningContaining("A singleton can only be instantiated once!"));
    EXPECT_TRUE(secondObject.IsDestroyed());
    world.FlushEndOfFrame();
    EXPECT_EQ(Unique::Instance(), first);
    world.Destroy(first->GetObject());
    world.FlushEndOfFrame();
    EXPECT_EQ(Unique::Instance(), nullptr);
}

TEST_F(LifecycleTest, KeyTPausesAndResumesTheGame) {
    world.Frame(1 / 60.0f);
    eng::Input::FeedKey(eng::Key::T);
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(eng::Time::Paused());
    double stillAt = eng::Time::GameTime();
    // Opens a new input frame in which T is not newly pressed, so the next world frame must leave
    // the pause alone.
    eng::Input::BeginFrame();
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(eng::Time::Paused()) << "only the frame of the key press toggles";
    EXPECT_EQ(eng::Time::GameTime(), stillAt);
    eng::Input::FeedKey(eng::Key::T);
    world.Frame(1 / 60.0f);
    EXPECT_FALSE(eng::Time::Paused());
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
    world.Frame(1 / 60.0f);
    EXPECT_GT(eng::Time::GameTime(), stillAt);
}

TEST_F(LifecycleTest, ApplicationPauseSavesOnlyAfterTheFirstSecondAndQuitAlwaysSaves) {
    // 30 frames of 1/60 s make 0.5 s, still inside the first second. The 31 further frames below
    // bring it to 61/60, about 1.02 s.
    for (int i = 0; i < 30; ++i) world.Frame(1 / 60.0f);
    world.NotifyApplicationPause(true);
    EXPECT_FALSE(fs::exists(SaveManager::SavePath()));
    for (int i = 0; i < 31; ++i) world.Frame(1 / 60.0f);
    world.NotifyApplicationPause(false);  // resuming saves too
    EXPECT_TRUE(fs::exists(SaveManager::SavePath()));
    // Removed so that the last check can only be met by a file the quit itself wrote.
    fs::remove(SaveManager::SavePath());
    world.NotifyApplicationQuit();
    EXPECT_TRUE(fs::exists(SaveManager::SavePath()));
}

TEST_F(LifecycleTest, RestartFromAPausedGameResumesAtTimeScaleOne) {
    eng::Time::SetTimeScale(0.0f);
    manager->RestartGame();
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
}

// The listeners read the flag inside the callback, so each string records its value at the moment
// of the event, not after the call has returned. Four calls give four entries, whatever state the
// sequence was in.
TEST(SequenceTest, FlagIsSetBeforeStartListenersAndClearedBeforeEndListeners) {
    eng::World world;
    Sequence* seq = world.CreateObject("seq").AddComponent<Sequence>();
    std::vector<std::string> heard;
    seq->OnSequenceStarted.Add(
        seq, [&] { heard.push_back(seq->IsSequenceStarted() ? "started:on" : "started:off"); });
    seq->OnSequenceEnded.Add(seq,
                             [&] { heard.push_back(seq->IsSequenceStarted() ? "ended:on" : "ended:off"); });
    seq->StopSequence();  // never started: still raised
    seq->StartSequence();
    seq->StartSequence();  // not refused
    seq->StopSequence();
    EXPECT_EQ(heard, (std::vector<std::string>{"ended:off", "started:on", "started:on", "ended:off"}));
}

TEST(LevelGeneratorTest, LevelsBeyondTheAuthoredOnesLoopRepeatablyWithoutDisturbingOtherDraws) {
    eng::World world;
    LevelGenerator* gen = world.CreateObject("gen").AddComponent<LevelGenerator>();
    gen->levelCount = 2;
    gen->minLevelToLoop = 1;
    gen->seed = 1;
    EXPECT_EQ(gen->SceneNumberForLevel(1), 1);
    EXPECT_EQ(gen->SceneNumberForLevel(2), 2);

    // The loop's pick is the generator seeded with level + seed.
    eng::Random::Seed(4);
    // Level 3 plus seed 1 gives the generator seed 4. The bounds 1 and 3 are minLevelToLoop and
    // levelCount + 1.
    int expected = eng::Random::Range(1, 3);

    // Moves the shared generator away from where Seed(4) and one draw left it. Otherwise a state
    // leaked by the level pick could equal the one saved here and the comparison would still pass.
    eng::Random::Seed(99);
    eng::Random::State before = eng::Random::GetState();
    int first = gen->SceneNumberForLevel(3);
    EXPECT_EQ(eng::Random::GetState(), before) << "the loop's draw leaves the game's sequence alone";
    EXPECT_EQ(first, expected);
    EXPECT_EQ(gen->SceneNumberForLevel(3), first);

    gen->levelCount = 10;
    gen->minLevelToLoop = 4;
    for (int level = 11; level < 200; ++level) {
        int n = gen->SceneNumberForLevel(level);
        EXPECT_GE(n, 4);
        EXPECT_LE(n, 10);
    }
    // At the top of the range the seed folds over instead of overflowing (UBSan watches this).
    for (int level : {std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 3}) {
        // The seed is still 1, so the maximum plus 1 no longer fits an int, while the maximum
        // minus 3 plus 1 does. Both must still give a scene from 4 to 10.
        int n = gen->SceneNumberForLevel(level);
        EXPECT_GE(n, 4);
        EXPECT_LE(n, 10);
    }
    // Level 3 with the first settings restored must name the same scene as the earlier pick.
    SaveManager::currentSave().level = 3;
    gen->levelCount = 2;
    gen->minLevelToLoop = 1;
    EXPECT_EQ(gen->GetLevelToGenerateName(), "SCN_Level_" + std::to_string(first));
    // The current save outlives this test's world, so it is put back for the tests that follow.
    SaveManager::currentSave() = GameData{};
}

}  // namespace
}  // namespace Brantik
