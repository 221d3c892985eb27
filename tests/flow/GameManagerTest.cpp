// The game's manager over the shipped main scene and first level: score, the win banked in the save
// before the reward hand-over, the debug win key, the physics step under slow motion, and the main
// character's death.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "flow/GameManager_Tarvo.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/TapFastSequence.h"
#include "gameplay/combat/TauntSequence.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "kit/SaveManager.h"
#include "kit/ui/UIManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/EventStream.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Storage.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/physics/Physics.h"
#include "tests/support/TempDataFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;
using Brantik::SaveManager;

// Counts the physics steps of the world.
class StepCounter : public eng::Component {
public:
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
    static void Describe(eng::TypeBuilder<StepCounter>&) {}
};

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::TypeRegistry::RegisterComponent<StepCounter>("GameManagerTestStepCounter");
        eng::Log::SetEchoToStderr(false);
        eng::EventStream::SetWriter(
            [this](std::string_view line) { events.push_back(nlohmann::json::parse(line)); });
    }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }

    // Writes `save` as the file the loader reads, loads the main scene (which brings the first level),
    // and runs the first frame. With `withStartScreen` a user interface holds the level back until
    // the player taps start.
    void Boot(Brantik::GameData save = {}, bool withStartScreen = false) {
        SaveManager::currentSave() = save;
        ASSERT_TRUE(SaveManager::SaveGame());
        SaveManager::currentSave() = {};
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        world.LoadScene("Game", eng::LoadMode::Single);
        world.FlushEndOfFrame();
        // The manager alone: the shipped screens are tested with the interface; here there is no UI
        // manager, or just the kit's when a start screen is wanted.
        if (eng::Scene* ui = world.FindScene("UI"))
            for (eng::Object* root : ui->Roots()) world.Destroy(*root);
        world.FlushEndOfFrame();
        if (withStartScreen) world.CreateObject("UI").AddComponent<Brantik::UIManager>();
        Frame();
        gm = GameManager_Tarvo::Instance();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(MainCharacter::Instance(), nullptr);
        ASSERT_NE(LevelManager_Tarvo::Instance(), nullptr);
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Frame(1 / 60.0f);
            eng::Input::BeginFrame();
        }
    }
    void PressKeyE() {
        eng::Input::FeedKey(eng::Key::E);
        Frame();
    }
    Brantik::GameData WrittenSave() const {
        Brantik::GameData inMemory = SaveManager::currentSave();
        std::optional<Brantik::GameData> read = SaveManager::LoadGame();
        SaveManager::currentSave() = inMemory;
        return read.value_or(Brantik::GameData{});
    }
    std::vector<nlohmann::json> Events(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["event"] == type) out.push_back(e);
        return out;
    }
    eng::FeedbackPlayer* Feedback(const std::string& name) const {
        std::vector<eng::FeedbackPlayer*> all;
        world.FindObjectsOfType(all, true);
        for (eng::FeedbackPlayer* f : all)
            if (f->feedbackName == name) return f;
        return nullptr;
    }
    int UiWarnings() const {
        std::vector<std::string> w = log.Warnings();
        return static_cast<int>(std::count_if(w.begin(), w.end(), [](const std::string& s) {
            return s.find("UI manager") != std::string::npos;
        }));
    }

    std::vector<nlohmann::json> events;
    eng::LogCapture log;
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    test_support::TempDataFolder data{world, "tarvo-gm"};
    fs::path folder = data.path;
    GameManager_Tarvo* gm = nullptr;
};

TEST_F(GameManagerTest, ScoreAddsUpAndIsAnnounced) {
    Boot();
    gm->AddScore(100);
    gm->AddScore(100);
    EXPECT_EQ(gm->Score(), 200);
    std::vector<nlohmann::json> scores = Events("score");
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0]["score"], 100);
    EXPECT_EQ(scores[1]["score"], 200);
}

TEST_F(GameManagerTest, AWinBanksTheScoreAndTheNextLevelBeforeTheRewardHandOver) {
    Brantik::GameData save;
    save.currencyCount = 1000;
    Boot(save);
    ASSERT_TRUE(gm->IsLevelStarted()) << "without a start screen the level starts at once";
    gm->AddScore(350);
    eng::Haptics::ClearRecorded();
    LevelManager_Tarvo::Instance()->NotifyLevelComplete();

    EXPECT_FALSE(gm->IsLevelStarted());
    Brantik::GameData written = WrittenSave();
    EXPECT_EQ(written.currencyCount, 1350);
    EXPECT_EQ(written.level, 2);
    EXPECT_EQ(eng::Haptics::Recorded(), std::vector<eng::HapticKind>{eng::HapticKind::Success});
    std::vector<nlohmann::json> ends = Events("level_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["won"], true);
    EXPECT_EQ(ends[0]["level"], 1);

    Frame(174);  // 2.9 s
    EXPECT_EQ(UiWarnings(), 0) << "the hand-over waits its 3 seconds";
    Frame(12);  // 3.1 s
    EXPECT_EQ(UiWarnings(), 1) << "without the game's UI manager the hand-over is skipped, once";
    Frame(120);
    EXPECT_EQ(UiWarnings(), 1);
    EXPECT_EQ(WrittenSave().currencyCount, 1350) << "banked once";
}

// Saved numbers at the top of their range stay there: the next level and the banked coins saturate.
TEST_F(GameManagerTest, AWinAtTheTopOfTheRangeSaturatesTheLevelAndTheCoins) {
    Brantik::GameData save;
    save.level = std::numeric_limits<int>::max();
    save.currencyCount = std::numeric_limits<int>::max() - 100;
    Boot(save);
    ASSERT_TRUE(gm->IsLevelStarted());
    gm->AddScore(350);
    LevelManager_Tarvo::Instance()->NotifyLevelComplete();
    Brantik::GameData written = WrittenSave();
    EXPECT_EQ(written.level, std::numeric_limits<int>::max());
    EXPECT_EQ(written.currencyCount, std::numeric_limits<int>::max());
}

TEST_F(GameManagerTest, KeyEWinsOnlyWhileTheLevelRuns) {
    Boot({}, true);
    ASSERT_FALSE(gm->IsLevelStarted()) << "the start screen holds the level";
    EXPECT_TRUE(TauntSequence::Instance()->IsSequenceStarted());
    EXPECT_FALSE(TapFastSequence::Instance()->IsSequenceStarted());
    PressKeyE();
    EXPECT_TRUE(Events("level_end").empty());
    EXPECT_EQ(WrittenSave().level, 1);

    gm->UIManager_NotifyClickStartGame();
    EXPECT_FALSE(TauntSequence::Instance()->IsSequenceStarted());
    EXPECT_TRUE(TapFastSequence::Instance()->IsSequenceStarted());
    PressKeyE();
    EXPECT_EQ(Events("level_end").size(), 1u);
    EXPECT_EQ(WrittenSave().level, 2);

    PressKeyE();
    EXPECT_EQ(Events("level_end").size(), 1u) << "the level is over";
    EXPECT_EQ(WrittenSave().level, 2);
}

TEST_F(GameManagerTest, WithoutAStartScreenTheTauntEndsAsTheLevelStarts) {
    Boot();
    ASSERT_TRUE(gm->IsLevelStarted());
    EXPECT_FALSE(TauntSequence::Instance()->IsSequenceStarted()) << "the taunt view would stay live";
    EXPECT_TRUE(TapFastSequence::Instance()->IsSequenceStarted());
}

TEST_F(GameManagerTest, ThePhysicsStepShrinksWithTheTimeScaleToKeepFiftyStepsARealSecond) {
    Boot();
    StepCounter* counter = world.CreateObject("counter").AddComponent<StepCounter>();
    eng::Object& ball = world.CreateObject("ball");
    ball.SetPosition({0, 50, -40});
    ball.AddComponent<eng::RigidBody>();
    ball.AddComponent<eng::SphereCollider>();
    for (float scale : {1.0f, 0.5f, 0.1f, 0.0f}) {
        SCOPED_TRACE(scale);
        eng::Time::SetTimeScale(scale);
        Frame();
        EXPECT_FLOAT_EQ(eng::Time::FixedDeltaTime(), 0.02f * scale);
        counter->steps = 0;
        float heightBefore = ball.Position().y;
        Frame(60);
        if (scale > 0) {
            EXPECT_NEAR(counter->steps, 50, 1);
        } else {
            EXPECT_EQ(counter->steps, 0);
            EXPECT_EQ(ball.Position().y, heightBefore) << "paused physics moves nothing";
        }
    }
}

TEST_F(GameManagerTest, TheMainCharactersDeathEndsSlowMotionWithOneReset) {
    Boot();
    // A reset that also pulses, so that its plays can be counted.
    eng::Object& resetObject = world.CreateObject("countedReset");
    resetObject.SetActive(false);
    auto* reset = resetObject.AddComponent<eng::FeedbackPlayer>();
    eng::FeedbackEffect toOne;
    toOne.kind = eng::FeedbackKind::TimeScale;
    toOne.timeScale = 1;
    toOne.hold = 0;
    toOne.rampOut = 0;
    eng::FeedbackEffect pulse;
    pulse.kind = eng::FeedbackKind::Haptic;
    pulse.haptic = eng::HapticKind::ImpactMedium;
    reset->effects = {toOne, pulse};
    resetObject.SetActive(true);
    gm->mmResetTimeScale = reset;

    eng::FeedbackPlayer* slowmo = Feedback("Slowmo");
    eng::FeedbackPlayer* endSlowmo = Feedback("EndSlowmo");
    ASSERT_EQ(gm->mmSlowmo, slowmo);
    ASSERT_EQ(gm->mmEndSlowmo, endSlowmo);
    slowmo->Play();
    Frame(30);
    endSlowmo->Play();
    ASSERT_LT(eng::Time::TimeScale(), 0.9f);
    eng::Haptics::ClearRecorded();

    MainCharacter& mc = *MainCharacter::Instance();
    mc.Hit(static_cast<int>(mc.Life()));
    mc.Die();  // a second death is not a second reset
    EXPECT_FALSE(slowmo->IsPlaying());
    EXPECT_FALSE(endSlowmo->IsPlaying());
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
    const std::vector<eng::HapticKind>& pulses = eng::Haptics::Recorded();
    EXPECT_EQ(std::count(pulses.begin(), pulses.end(), eng::HapticKind::ImpactMedium), 1);
    Frame(30);
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
}

TEST_F(GameManagerTest, TheMainCharactersDeathFailsTheLevelWithYouLose) {
    Brantik::GameData save;
    save.currencyCount = 70;
    Boot(save);
    MainCharacter& mc = *MainCharacter::Instance();
    mc.Hit(static_cast<int>(mc.Life()) - 10);
    mc.SetVelocity({0, 0, 5});
    eng::Haptics::ClearRecorded();

    mc.Hit(10);
    EXPECT_TRUE(mc.IsDead);
    EXPECT_EQ(mc.CurrentAction, Character::CharacterAction::Dead);
    EXPECT_EQ(mc.Velocity(), eng::Vec3{});
    EXPECT_FALSE(gm->IsLevelStarted());
    std::vector<nlohmann::json> ends = Events("level_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["won"], false);
    EXPECT_EQ(ends[0]["message"], "YOU LOSE");
    // The level manager's pulse, the main character's, then the hit's (the death feedback's own
    // pulse is content and left out).
    std::vector<eng::HapticKind> pulses;
    for (eng::HapticKind k : eng::Haptics::Recorded())
        if (k == eng::HapticKind::Failure || k == eng::HapticKind::ImpactLight) pulses.push_back(k);
    EXPECT_EQ(pulses, (std::vector<eng::HapticKind>{eng::HapticKind::Failure, eng::HapticKind::Failure,
                                                    eng::HapticKind::ImpactLight}));

    PressKeyE();
    EXPECT_EQ(Events("level_end").size(), 1u) << "no debug win after the loss";
    Frame(240);
    EXPECT_EQ(WrittenSave().level, 1) << "a loss leaves the save alone";
    EXPECT_EQ(WrittenSave().currencyCount, 70);
}

// Once a level is decided nothing decides it again: the first report stands, whatever follows in
// the same load (the debug win during the finish, then the finish's own completion; a late finish
// after the fatal shot; a shot after the win). The slow motion of the fight ends with the level.
struct OutcomeCase {
    const char* name;
    const char* reports;  // in order: W a win (key E or the finish), L a loss, D the main character's death
    bool won;
};

class GameManagerOutcomeTest : public GameManagerTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(GameManagerOutcomeTest, TheFirstOutcomeStands) {
    const OutcomeCase& c = GetParam();
    Brantik::GameData save;
    save.currencyCount = 1000;
    Boot(save);
    gm->AddScore(1300);
    Feedback("Slowmo")->Play();
    Frame(30);
    ASSERT_LT(eng::Time::TimeScale(), 0.2f) << "in the middle of a fight";
    eng::Haptics::ClearRecorded();
    for (const char* r = c.reports; *r; ++r) {
        if (*r == 'W') LevelManager_Tarvo::Instance()->NotifyLevelComplete();
        if (*r == 'L') LevelManager_Tarvo::Instance()->NotifyLevelFailed("TOO SLOW");
        if (*r == 'D') MainCharacter::Instance()->Hit(static_cast<int>(MainCharacter::Instance()->Life()));
        EXPECT_EQ(eng::Time::TimeScale(), 1.0f) << "the level has ended: normal time";
        Frame();
    }
    Frame(240);  // past the reward hand-over
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);

    std::vector<nlohmann::json> ends = Events("level_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["won"], c.won);
    Brantik::GameData written = WrittenSave();
    EXPECT_EQ(written.level, c.won ? 2 : 1);
    EXPECT_EQ(written.currencyCount, c.won ? 2300 : 1000) << "the score is banked once, for a win only";
    EXPECT_EQ(UiWarnings(), c.won ? 1 : 0) << "one hand-over to the reward screen, for a win only";
    const std::vector<eng::HapticKind>& pulses = eng::Haptics::Recorded();
    EXPECT_EQ(std::count(pulses.begin(), pulses.end(), eng::HapticKind::Success), c.won ? 1 : 0);
    EXPECT_EQ(std::count(pulses.begin(), pulses.end(), eng::HapticKind::Failure) > 0, !c.won);
}

INSTANTIATE_TEST_SUITE_P(Reports, GameManagerOutcomeTest,
                         ::testing::Values(OutcomeCase{"WinDuringTheFinishThenItsCompletion", "WW", true},
                                           OutcomeCase{"LossThenALateFinish", "LW", false},
                                           OutcomeCase{"FatalShotThenALateFinish", "DW", false},
                                           OutcomeCase{"WinThenALateShot", "WD", true},
                                           OutcomeCase{"WinThenALoss", "WL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, APauseHoldsThroughSlowMotionRampsUntilLiftedAndARestartLiftsIt) {
    Boot();
    eng::FeedbackPlayer* slowmo = Feedback("Slowmo");
    slowmo->Play();  // a 0.35 s ramp down that rewrites the time scale every frame
    Frame(5);
    eng::Input::FeedKey(eng::Key::T);
    Frame();
    EXPECT_TRUE(eng::Time::Paused());
    double stillAt = eng::Time::GameTime();
    for (int i = 0; i < 60; ++i) {
        Frame();
        ASSERT_EQ(eng::Time::GameTime(), stillAt) << "frame " << i << " of the pause";
    }
    eng::Input::FeedKey(eng::Key::T);
    Frame(30);
    EXPECT_FALSE(eng::Time::Paused());
    EXPECT_GT(eng::Time::GameTime(), stillAt);
    EXPECT_NEAR(eng::Time::TimeScale(), 0.15f, 1e-3f) << "lifted, the fight goes on at its pace";

    // R and T in one frame: the restart wins, and the new play cycle runs, unpaused, at scale 1.
    // Counted by its load: a new manager may well be built at the old one's address.
    auto mainSceneLoads = [this] {
        return std::count_if(events.begin(), events.end(), [](const nlohmann::json& e) {
            return e.value("event", "") == "scene_loaded" && e.value("name", "") == "Game";
        });
    };
    const auto loadsBefore = mainSceneLoads();
    eng::Input::FeedKey(eng::Key::R);
    eng::Input::FeedKey(eng::Key::T);
    Frame();
    Frame(30);
    EXPECT_FALSE(eng::Time::Paused());
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
    ASSERT_NE(GameManager_Tarvo::Instance(), nullptr);
    EXPECT_EQ(mainSceneLoads(), loadsBefore + 1) << "the main scene was reloaded";
}

// However many restarts come in one frame (the Try-again button released in the frame of key R), the
// play cycle's scenes are replaced once: one main character, one game manager, one level.
TEST_F(GameManagerTest, RestartsInOneFrameReplaceThePlayCycleOnce) {
    Boot();
    for (int restarts : {2, 3}) {
        SCOPED_TRACE(restarts);
        for (int i = 0; i < restarts; ++i) GameManager_Tarvo::Instance()->RestartGame();
        Frame(2);
        std::vector<MainCharacter*> characters;
        world.FindObjectsOfType(characters, true);
        std::vector<GameManager_Tarvo*> managers;
        world.FindObjectsOfType(managers, true);
        EXPECT_EQ(characters.size(), 1u);
        EXPECT_EQ(managers.size(), 1u);
        int levels = 0;
        for (const auto& scene : world.Scenes()) levels += scene->Name().rfind("SCN_Level_", 0) == 0;
        EXPECT_EQ(levels, 1);
        EXPECT_EQ(world.Scenes().size(), 3u) << "the main scene, the interface and the level";
    }
}

}  // namespace
}  // namespace Tarvo
