// The shooting modes: entering a group with living enemies switches to slow motion, a group without
// any changes nothing, and the last death of the group brings normal mode back without a shot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyGroup.h"
#include "gameplay/player/Character_ChairShooting.h"
#include "kit/SaveManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/fx/FeedbackPlayer.h"

namespace Tarvo {
namespace {

// Drives the player's shooting ability with raised group events and fed touches, and reads its
// mode back from cameras, feedbacks and recorded haptic pulses. SetUp instantiates player, enemy
// and group from content, gives the ability test cameras and long feedbacks, runs one frame and
// only then starts the behaviour. The tests fill or empty the group's aliveEnemies by hand and
// invoke OnEnter themselves. Touches go in through Frame, and Shots turns the recorded pulses into
// a shot count.
class ChairShootingTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        Brantik::SaveManager::currentSave().level = 3;  // no tutorial
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        world.CreateScene("Test");
        eng::Object* player = content.Instantiate(world, "Characters/MainCharacter", nullptr);
        ASSERT_NE(player, nullptr);
        shooting = player->GetComponentInChildren<Character_ChairShooting>();
        ASSERT_NE(shooting, nullptr);
        start = &world.CreateObject("vCamChairStart");
        start->AddComponent<eng::VirtualCamera>();
        eng::Object& shootCam = world.CreateObject("vCamChairShooting");
        // The ability's references are replaced before the first frame runs, so the tests can
        // watch objects that they hold themselves.
        shooting->vCamChairShooting = shootCam.AddComponent<eng::VirtualCamera>();
        shooting->vCamChairStart = start;
        shooting->camAimTarget = &world.CreateObject("camAimTarget");
        shooting->mmSlowmo = LongFeedback("mmSlowmo");
        shooting->mmSlowmoReset = LongFeedback("mmSlowmoReset");

        eng::Object* enemyObject = content.Instantiate(world, "Enemies/Enemy", nullptr);
        ASSERT_NE(enemyObject, nullptr);
        enemy = enemyObject->GetComponent<Enemy>();
        eng::Object* groupObject = content.Instantiate(world, "Level/EnemyGroup", nullptr);
        ASSERT_NE(groupObject, nullptr);
        groupObject->SetPosition({0, 0, 100});  // out of the player's way: the tests enter it themselves
        group = groupObject->GetComponent<EnemyGroup>();
        world.Frame(1 / 60.0f);
        shooting->StartBehaviour();
    }
    // The echo setting is static and outlives the fixture, so it is put back for the tests that
    // follow.
    void TearDown() override { eng::Log::SetEchoToStderr(true); }
    // A feedback that plays for a long while, so IsPlaying tells whether it was played or stopped.
    eng::FeedbackPlayer* LongFeedback(const std::string& name) {
        auto* f = world.CreateObject(name).AddComponent<eng::FeedbackPlayer>();
        eng::FeedbackEffect wait;
        wait.kind = eng::FeedbackKind::Haptic;
        // Far longer than the few frames a test runs, so the feedback is still playing when
        // checked and its own haptic effect does not come due.
        wait.delay = 100;
        f->effects = {wait};
        return f;
    }
    // Every shot starts with a light pulse; nothing else here pulses.
    int Shots() const {
        // A running total over the recording, which is why the second test expects 1, again 1 and
        // then 2.
        int n = 0;
        for (eng::HapticKind k : eng::Haptics::Recorded()) n += k == eng::HapticKind::ImpactLight;
        return n;
    }
    void Frame(bool touch = false) {
        // The touch is fed between BeginFrame and the world's frame and lifted afterwards, so each
        // Frame(true) is a new touch, not a held one.
        eng::Input::BeginFrame();
        if (touch) eng::Input::FeedPointerDown(540, 960);
        world.Frame(1 / 60.0f);
        if (touch) eng::Input::FeedPointerUp();
    }

    // Declared before the world, so it outlives the world that was given its address.
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    Character_ChairShooting* shooting = nullptr;
    eng::Object* start = nullptr;
    Enemy* enemy = nullptr;
    EnemyGroup* group = nullptr;
};

TEST_F(ChairShootingTest, AGroupWithoutLivingEnemiesChangesNothing) {
    EnemyGroup::OnEnter().Invoke(group);
    EXPECT_FALSE(shooting->IsSlowMoMode());
    EXPECT_EQ(shooting->GroupEnterCount(), 0);
    EXPECT_EQ(shooting->CurrentEnemyGroup(), nullptr);
    EXPECT_TRUE(start->ActiveSelf());
}

TEST_F(ChairShootingTest, EnteringAFightSlowsDownAndTheLastDeathBringsNormalModeBackWithoutAShot) {
    group->aliveEnemies = {enemy};
    EnemyGroup::OnEnter().Invoke(group);
    EXPECT_TRUE(shooting->IsSlowMoMode());
    EXPECT_EQ(shooting->GroupEnterCount(), 1);
    EXPECT_FALSE(start->ActiveSelf());
    EXPECT_TRUE(shooting->vCamChairShooting->GetObject().ActiveSelf());
    EXPECT_TRUE(shooting->mmSlowmo->IsPlaying());

    Frame(true);
    EXPECT_EQ(Shots(), 1) << "a touch in slow motion fires";

    // Emptying the list raises no event here, so the ability has to find the group empty during
    // its next frame.
    group->aliveEnemies.clear();
    // Stopped first, so IsPlaying below shows a play caused by the return to normal mode and not
    // one left from earlier.
    shooting->mmSlowmoReset->Stop();
    Frame(true);
    EXPECT_EQ(Shots(), 1) << "the frame that returns to normal mode does not fire";
    EXPECT_FALSE(shooting->IsSlowMoMode());
    EXPECT_TRUE(start->ActiveSelf());
    EXPECT_FALSE(shooting->vCamChairShooting->GetObject().ActiveSelf());
    EXPECT_FALSE(shooting->mmSlowmo->IsPlaying());
    EXPECT_TRUE(shooting->mmSlowmoReset->IsPlaying());

    Frame(true);
    EXPECT_EQ(Shots(), 2) << "normal mode fires again";
}

TEST_F(ChairShootingTest, BeingShotStopsTheShootingButNotTheSlowMotion) {
    group->aliveEnemies = {enemy};
    EnemyGroup::OnEnter().Invoke(group);
    MainCharacter::Instance()->GetShot();
    EXPECT_FALSE(shooting->AbilityIsUpdating());
    EXPECT_TRUE(shooting->IsSlowMoMode());
    // The group still has a living enemy and slow motion is on, so it is the stopped ability that
    // keeps this touch from firing.
    Frame(true);
    EXPECT_EQ(Shots(), 0);
}

}  // namespace
}  // namespace Tarvo
