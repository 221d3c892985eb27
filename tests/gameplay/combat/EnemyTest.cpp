// Enemies, their groups, behaviours and the enemy shoot sequence, on the shipped enemy templates in a
// small world: a floor, the main character, a game manager for the score and the enemy bullet pool.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "flow/GameManager_Tarvo.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/FacesAnimations.h"
#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyBehaviours.h"
#include "gameplay/combat/EnemyGroup.h"
#include "gameplay/combat/EnemyShootSequence.h"
#include "gameplay/combat/Trigger.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/level/LevelManager_Tarvo.h"
#include "kit/Pool.h"
#include "kit/SaveManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/canvas/Canvas.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/EventStream.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Storage.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/Physics.h"
#include "tests/support/GameManagerInCode.h"
#include "tests/support/TempDataFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;
using Brantik::SaveManager;

// The floor is put on this layer, and the corpse check asks about the same number.
constexpr int kGround = 10;

// Builds a world in which a fight can be played through: the cases spawn enemies, hand them to
// MakeGroup, carry the player through its trigger with Enter, then let real time pass with
// Seconds. Enemies wake on that entry, so a case must have its group, delays and subscriptions
// ready before calling Enter.
class EnemyTest : public ::testing::Test {
public:  // the case tables of the suites below reach in
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        SaveManager::currentSave().hasDisplayTuto = true;  // cases that want the hint clear it
        // The chain state is static and outlives a case. A last death far in the past makes the
        // first kill of each case start a new chain.
        Enemy::Chain().lastDeathTime = -100.0f;
        Enemy::Chain().chainKillCount = 1;
        // The event is static too, and the handler holds this fixture. TearDown removes it by the
        // same key, or a later case's kills would call into a destroyed object.
        Enemy::OnChainKill().Add(this, [this](int n) { chainFeedbacks.push_back(n); });
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        eng::Time::SetFixedDeltaTime(0.02f);

        eng::Object& floor = world.CreateObject("Floor");
        floor.SetLayer(kGround);
        // The box is 1 high and centred at -0.5, so its top is at y = 0, where the characters
        // stand. It runs from z = -50 to 150.
        floor.SetPosition({0, -0.5f, 50});
        floor.AddComponent<eng::BoxCollider>()->SetSize({40, 1, 200});

        eng::Object& poolsObject = world.CreateObject("Pools");
        // Inactive until the pool list is set, so that the manager starts with it complete.
        poolsObject.SetActive(false);
        auto* pools = poolsObject.AddComponent<Brantik::PoolManager>();
        Brantik::Pool pool;
        pool.tag = "EnemyBullet";
        pool.pooledTemplate = {"Combat/EnemyBullet", content.FindTemplate("Combat/EnemyBullet", error)};
        // Four copies, handed out in turn: four more spawns are sure to reach any copy already in
        // use, which the cases on retaken bullets count on.
        pool.size = 4;
        pools->pools = {pool};
        poolsObject.SetActive(true);

        gm = &fixtures::MakeGameManagerInCode(world);
        mc = Spawn<MainCharacter>("Characters/MainCharacter", {0, 0, 0});
    }
    void TearDown() override {
        Enemy::OnChainKill().RemoveKey(this);
        eng::Log::SetEchoToStderr(true);
    }

    // T is looked up on the template's root object. A template that cannot be created fails the
    // case and gives null, and the copy is moved to its place only after it has been created.
    template <typename T>
    T* Spawn(const std::string& templ, eng::Vec3 at) {
        eng::Object* o = content.Instantiate(world, templ, nullptr);
        EXPECT_NE(o, nullptr) << templ;
        if (!o) return nullptr;
        o->SetPosition(at);
        return o->GetComponent<T>();
    }
    // Overrides the template's detection delay. With the default of 0 the enemy does not wait
    // after its group is entered, so cases about shooting or moving can count from the entry.
    Enemy* SpawnEnemy(eng::Vec3 at, bool armed = false, float delay = 0.0f) {
        Enemy* e = Spawn<Enemy>(armed ? "Enemies/EnemyPistol" : "Enemies/Enemy", at);
        if (e) e->delayToDetectPlayer = delay;
        return e;
    }
    // A group whose enter trigger is a box at z = 5 that only the player passes.
    EnemyGroup& MakeGroup(std::vector<Enemy*> enemies) {
        eng::Object& root = world.CreateObject("Group");
        // The group stays inactive while its trigger, points and enemies are wired, and comes
        // alive with all of them in place.
        root.SetActive(false);
        eng::Object& volume = world.CreateObject("Enter", &root);
        volume.SetLayer(content.LayerIndex("Trigger"));
        volume.SetPosition({0, 1, 5});
        auto* box = volume.AddComponent<eng::BoxCollider>();
        // Centred at height 1 and 2 high, the volume reaches down to the floor. It is 12 wide and
        // only half a unit deep, from z = 4.75 to 5.25.
        box->SetSize({12, 2, 0.5f});
        box->SetTrigger(true);
        auto* trigger = volume.AddComponent<Trigger>();
        // The mask has one bit per layer, and only the player's is set, so enemies standing or
        // moving in the volume do not count as an entry.
        trigger->masksToCheck.bits = 1u << content.LayerIndex("Player");
        trigger->triggerOnce = true;
        auto* group = root.AddComponent<EnemyGroup>();
        group->enterTrigger = trigger;
        auto point = [&](const char* name, float z) {
            eng::Object& o = world.CreateObject(name, &root);
            o.SetPosition({0, 1.2f, z});
            return &o;
        };
        group->endPoint = point("EndPoint", 13);
        group->startCamTargPoint = point("StartCamTarget", 9.8f);
        group->endCamTargPoint = point("EndCamTarget", 17);
        group->enemies = std::move(enemies);
        root.SetActive(true);
        return *group;
    }
    // The enemy shoot sequence with its cameras, as the game scene has it.
    EnemyShootSequence& MakeShootSequence() {
        eng::Object& seqObject = world.CreateObject("EnemyShootSequence");
        // Inactive until the cameras and the aim target are assigned, as with the group.
        seqObject.SetActive(false);
        auto* sequence = seqObject.AddComponent<EnemyShootSequence>();
        auto makeCam = [&](const char* name) {
            eng::Object& o = world.CreateObject(name, &seqObject);
            auto* cam = o.AddComponent<eng::VirtualCamera>();
            // Each camera starts switched off, so one found active later was switched on by the
            // sequence, apart from the riding camera turned on below.
            o.SetActive(false);
            return cam;
        };
        sequence->vCamEnemyShoot = makeCam("vCamEnemyShoot");
        sequence->vCamEndGetShot = makeCam("vCamEndGetShot");
        sequence->vCamChairRiding = makeCam("vCamChairRiding");
        sequence->vCamChairShooting = makeCam("vCamChairShooting");
        // The riding camera is live at the start, which lets a case see the sequence take over by
        // switching it off.
        sequence->vCamChairRiding->GetObject().SetActive(true);
        sequence->camAimTarget = &world.CreateObject("CamAimTarget", &seqObject);
        seqObject.SetActive(true);
        return *sequence;
    }
    // Carries the main character through the group's trigger.
    void Enter(EnemyGroup& group) {
        // The trigger's centre is 1 above the floor, so the player is set down with the feet on
        // the ground inside the volume. The single frame lets the physics notice the overlap.
        mc->SetPosition(group.EnterTriggger()->GetObject().Position() - eng::Vec3{0, 1, 0});
        Frame();
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(1 / 60.0f);
    }
    // Adding 0.5 before the cut to an integer rounds to the nearest frame: 0.25 s becomes 15
    // frames, 0.1 s becomes 6. The time scale plays no part.
    void Seconds(float realSeconds) { Frame(static_cast<int>(realSeconds * 60.0f + 0.5f)); }
    // Counts how often the enemy raises its detection. The handler keeps a reference to `counts`,
    // so the vector must live as long as the event can be raised, and it must already have an
    // entry at `index`.
    static int Counter(Enemy& e, std::vector<int>& counts, int index) {
        e.OnPlayerDetected.Add(&counts, [&counts, index] { ++counts[static_cast<size_t>(index)]; });
        return index;
    }

    std::vector<int> chainFeedbacks;
    // Declared before the world that points to it, so it is destroyed after it.
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    // Takes the world, so it has to be declared after it: members are initialised in the order
    // they are declared.
    test_support::TempDataFolder data{world, "tarvo-enemy"};
    fs::path folder = data.path;
    GameManager_Tarvo* gm = nullptr;
    MainCharacter* mc = nullptr;
};

// The kills fall at 0, 0.1, 0.2, 0.7 and 0.95 s. Gaps of 0.1 s carry the chain on, gaps of 0.5 and
// 0.25 s break it, so the window's length lies between 0.1 and 0.25 s.
TEST_F(EnemyTest, DeathsWithinTheChainWindowScoreRisingAndAGapStartsOver) {
    std::vector<Enemy*> enemies;
    for (int i = 0; i < 5; ++i) enemies.push_back(SpawnEnemy({static_cast<float>(i) - 2.0f, 0, 10}));
    Frame();
    std::vector<int> scores;
    // Takes the score just before and just after Die(), so the points must be given within the
    // call itself and not on a later frame.
    auto kill = [&](Enemy* e) {
        int before = gm->Score();
        e->Die();
        scores.push_back(gm->Score() - before);
    };
    kill(enemies[0]);
    Seconds(0.1f);
    kill(enemies[1]);
    Seconds(0.1f);
    kill(enemies[2]);
    Seconds(0.5f);
    kill(enemies[3]);
    kill(enemies[3]);  // already dead: no score, no chain step
    // This gap is close above the window, where the half second before it would also pass with a
    // much longer one.
    Seconds(0.25f);
    kill(enemies[4]);
    // Three chained kills earn 100, 200 and 300. The fourth starts over at 100, its second Die()
    // earns 0, and the fifth starts over again.
    EXPECT_EQ(scores, (std::vector<int>{100, 200, 300, 100, 0, 100}));
    EXPECT_EQ(chainFeedbacks, (std::vector<int>{2, 3})) << "no feedback for a lone kill";
    // Death changes the layer of the body, the object with the collider. What a corpse touches
    // then follows from the layer table, where true means that the two layers pass through each
    // other.
    eng::Object& corpse = enemies[0]->Body()->GetObject();
    EXPECT_EQ(corpse.Layer(), content.LayerIndex("Debris"));
    EXPECT_FALSE(eng::Physics::GetIgnoreLayerCollision(corpse.Layer(), kGround)) << "it rests on the floor";
    for (const char* passes : {"PlayerBullet", "EnemyBullet", "Player", "Trigger", "Chair"})
        EXPECT_TRUE(eng::Physics::GetIgnoreLayerCollision(corpse.Layer(), content.LayerIndex(passes)))
            << "corpses stop no " << passes;
}

TEST_F(EnemyTest, EachEnemyWakesAfterItsOwnRealDelayEvenInSlowMotionAndEvenDead) {
    Enemy* quick = SpawnEnemy({-1, 0, 10}, false, 0.2f);
    Enemy* slow = SpawnEnemy({1, 0, 10}, false, 1.0f);
    EnemyGroup& group = MakeGroup({quick, slow});
    std::vector<int> woke(2, 0);
    Frame();
    Counter(*quick, woke, 0);
    Counter(*slow, woke, 1);
    // At a tenth of normal speed, the 0.3 real seconds below are only 0.03 game seconds. The quick
    // enemy's 0.2 can have run out by then only on the real clock.
    eng::Time::SetTimeScale(0.1f);
    Enter(group);
    // Killed after the entry but well before its own delay of one second is up.
    slow->Die();
    Seconds(0.3f);
    EXPECT_EQ(woke, (std::vector<int>{1, 0}));
    // 1.1 real seconds since the entry, just past the slow enemy's delay.
    Seconds(0.8f);
    EXPECT_EQ(woke, (std::vector<int>{1, 1})) << "a corpse still raises its detection";
    Seconds(2.0f);
    EXPECT_EQ(woke, (std::vector<int>{1, 1})) << "once";
    eng::Time::SetTimeScale(1.0f);
}

TEST_F(EnemyTest, TheTutorialShowsOnTheFirstEnemyOnceAndIsSaved) {
    // Clears the flag the fixture sets, since the hint shows only while the save says it has not
    // been seen.
    SaveManager::currentSave().hasDisplayTuto = false;
    std::vector<Enemy*> enemies;
    std::vector<eng::CanvasGroup*> hints;
    for (int i = 0; i < 3; ++i) {
        enemies.push_back(SpawnEnemy({static_cast<float>(i), 0, 10}));
        eng::Object& hint = world.CreateObject("Hint", &enemies.back()->GetObject());
        hints.push_back(hint.AddComponent<eng::CanvasGroup>());
        hint.SetActive(false);
        // Replaces the hint the template brings with one this case can watch. All three enemies
        // get one, so a group that showed more than the first would be caught.
        enemies.back()->tutoGroup = hints.back();
    }
    EnemyGroup& first = MakeGroup(enemies);
    Frame();
    Enter(first);
    Seconds(0.5f);
    EXPECT_TRUE(hints[0]->GetObject().ActiveSelf());
    EXPECT_NEAR(hints[0]->Alpha(), 1.0f, 1e-3f);
    EXPECT_FALSE(hints[1]->GetObject().ActiveSelf());
    EXPECT_FALSE(hints[2]->GetObject().ActiveSelf());
    // Reads the save back from storage instead of looking at currentSave, which shows that the
    // flag was really written and not just set in memory.
    std::optional<Brantik::GameData> written = SaveManager::LoadGame();
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->hasDisplayTuto);
}

TEST_F(EnemyTest, TheShippedHintShowsUntilThePlayersFirstShotEvenInSlowMotion) {
    std::vector<nlohmann::json> events;
    // The writer receives the event stream line by line as JSON and keeps only the tutorial
    // events. It refers to the local list, so it is replaced at the end of the case.
    eng::EventStream::SetWriter([&](std::string_view line) {
        const nlohmann::json e = nlohmann::json::parse(line);
        if (e["event"] == "tutorial") events.push_back(e);
    });
    SaveManager::currentSave().hasDisplayTuto = false;
    Enemy* first = SpawnEnemy({0, 0, 10});
    Enemy* second = SpawnEnemy({1, 0, 10});
    ASSERT_NE(first->tutoGroup, nullptr) << "the enemy templates carry the hint";
    EnemyGroup& group = MakeGroup({first, second});
    Frame();
    // At this scale the 0.3 real seconds after the entry are just 0.045 game seconds, which leaves
    // the pop-in unfinished when the shot comes.
    eng::Time::SetTimeScale(0.15f);
    Enter(group);
    Seconds(0.3f);
    EXPECT_TRUE(first->tutoGroup->GetObject().ActiveInHierarchy());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["shown"], true);

    // A static notice that names no enemy: whoever shows the hint has to react to it.
    Enemy::NotifyPlayerShot();
    Seconds(0.3f);  // the pop-in, on slowed time, is still under way: it must not win
    Seconds(1.5f);
    eng::Time::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(first->tutoGroup->Alpha(), 0.0f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["shown"], false);
    // Another shot, then the death of the enemy that carried the hint. With the hint already
    // hidden, neither may report it hidden a second time.
    Enemy::NotifyPlayerShot();
    first->Die();
    EXPECT_EQ(events.size(), 2u) << "hidden once";
    eng::EventStream::SetWriter({});
}

TEST_F(EnemyTest, TheGroupAnnouncesEachEntryOnceAndItsListEmptiesASecondAfterTheLastDeath) {
    Enemy* a = SpawnEnemy({-1, 0, 10});
    Enemy* b = SpawnEnemy({1, 0, 10});
    // Belongs to no group, so its death must leave the list untouched.
    Enemy* stranger = SpawnEnemy({3, 0, 10});
    EnemyGroup& group = MakeGroup({a, b});
    std::vector<EnemyGroup*> entered;
    // A static event again: the handler writes to a local list, so it is removed as soon as the
    // entries have been counted.
    EnemyGroup::OnEnter().Add(this, [&entered](EnemyGroup* g) { entered.push_back(g); });
    Frame();
    Enter(group);
    Frame(10);  // staying in the volume is no second entry
    EnemyGroup::OnEnter().RemoveKey(this);
    EXPECT_EQ(entered, (std::vector<EnemyGroup*>{&group}));

    // The first death is at 0 s and b's at 0.5 s. An enemy leaves the list one second after its
    // death, so a is gone at the 1.1 s check while b is still there.
    stranger->Die();
    a->Die();
    Seconds(0.5f);
    b->Die();
    Seconds(0.6f);
    EXPECT_EQ(group.aliveEnemies, (std::vector<eng::Handle<Enemy>>{b}))
        << "the first left, a stranger changed nothing";
    // 0.9 s after b's death, still within its second; the next wait brings it to 1.1 s.
    Seconds(0.3f);
    EXPECT_EQ(group.aliveEnemies, (std::vector<eng::Handle<Enemy>>{b}));
    Seconds(0.2f);
    EXPECT_TRUE(group.aliveEnemies.empty());
}

TEST_F(EnemyTest, ThePlayersDeathMakesTheSurvivorsOfEveryEnteredGroupCelebrate) {
    Enemy* a = SpawnEnemy({-1, 0, 10});
    Enemy* b = SpawnEnemy({1, 0, 30});
    EnemyGroup& first = MakeGroup({a});
    EnemyGroup& second = MakeGroup({b});
    // MakeGroup puts every trigger at z = 5. Moving this one to 25 keeps the two entries apart, so
    // each group is entered on its own.
    second.EnterTriggger()->GetObject().SetPosition({0, 1, 25});
    Frame();
    Enter(first);
    Enter(second);
    mc->Die();
    for (Enemy* e : {a, b}) {
        // Any of the enemy's victory faces will do, so the check does not depend on which one was
        // picked.
        const auto& victory = e->faces->victoryFaceMaterials;
        eng::Material* face = e->Body()->Model->CurrentFace()->SharedMaterial();
        EXPECT_NE(std::find(victory.begin(), victory.end(), face), victory.end()) << e->GetObject().Name();
    }
}

TEST_F(EnemyTest, AnArmedEnemyFiresOnceAtThePlayerAndTheSequenceTakesTheCamera) {
    EnemyShootSequence* sequence = &MakeShootSequence();

    Enemy* shooter = SpawnEnemy({3, 0, 10}, true);
    Enemy* doomed = SpawnEnemy({-3, 0, 10}, true);
    auto* behaviour = shooter->Brain()->GetComponentInChildren<Enemy_ShootPlayer>(true);
    auto* doomedBehaviour = doomed->Brain()->GetComponentInChildren<Enemy_ShootPlayer>(true);
    ASSERT_NE(behaviour, nullptr);
    // The survivor aims for a full second. The doomed one would fire after half a second, so by
    // the 0.9 s check its shot would have been seen.
    behaviour->delayToShootPlayerOnceDetected = 1.0f;
    doomedBehaviour->delayToShootPlayerOnceDetected = 0.5f;
    EnemyGroup& group = MakeGroup({shooter, doomed});
    Frame();
    Enter(group);
    // Dies right after the entry, with its shot still pending.
    doomed->Die();
    Seconds(0.9f);
    EXPECT_TRUE(doomedBehaviour->LastBulletShot.IsNull()) << "a shooter killed before its delay never fires";
    EXPECT_FALSE(sequence->IsSequenceStarted());
    // Height is dropped because only the turn about the vertical counts. A dot product above 0.99
    // allows about 8 degrees of error.
    eng::Vec3 toPlayer = mc->Position() - shooter->Position();
    EXPECT_GT(
        eng::Dot(shooter->Body()->GetObject().Forward(), eng::Vec3{toPlayer.x, 0, toPlayer.z}.Normalized()),
        0.99f)
        << "the shooter faces the player while aiming";

    // Together with the frame spent in Enter this makes 61 frames, just over the one-second delay.
    Seconds(0.1f);
    Bullet* bullet = behaviour->LastBulletShot.Get();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->Owner.Get(), shooter->CurrentWeapon);
    // Gives the sequence time to take up the shot before its state and cameras are read.
    Frame(2);
    EXPECT_TRUE(sequence->IsSequenceStarted());
    EXPECT_EQ(sequence->FollowedBullet(), bullet);
    EXPECT_EQ(mc->CurrentAction, Character::CharacterAction::GetShot);
    EXPECT_TRUE(sequence->vCamEnemyShoot->GetObject().ActiveSelf());
    EXPECT_FALSE(sequence->vCamChairRiding->GetObject().ActiveSelf());
    EXPECT_EQ(sequence->vCamEnemyShoot->Follow(), shooter->Body()->Center());

    // Half a real second is only 0.05 game seconds here, so the change of camera must run on real
    // time.
    eng::Time::SetTimeScale(0.1f);
    Seconds(0.5f);
    eng::Time::SetTimeScale(1.0f);
    EXPECT_TRUE(sequence->vCamEndGetShot->GetObject().ActiveSelf())
        << "half a real second, slow motion or not";
    EXPECT_FALSE(sequence->vCamEnemyShoot->GetObject().ActiveSelf());
    eng::Vec3 center = mc->Body()->Center()->Position();
    // The aim target sits 3 units from the centre of the player's body, in the direction the
    // camera is to look.
    EXPECT_NEAR(eng::Distance(sequence->camAimTarget->Position(), center), 3.0f, 1e-3f);
    // The shooter stands at x = 3 and the player at x = 0, so the shot comes from the +x side,
    // which has to give a positive bias.
    EXPECT_GT(sequence->vCamEndGetShot->HeadingBias(), 0.0f) << "the bullet comes from the right";
}

// The shot that takes the camera decides the level: however the followed bullet ends without
// reaching the player, the level fails as the hit would have failed it, instead of staying frozen in
// the shot for good.
struct BulletEndCase {
    const char* name;
    // Frames allowed between the chosen ending and the failed level: 2 when the pool takes the
    // bullet back at once, 11 seconds' worth when it has to live out its time.
    int framesToDecide;
    // Brings the ending about on a bullet in mid-flight. It gets the fixture because some endings
    // need the world or the layer table.
    std::function<void(EnemyTest&, Bullet&)> end;
};

// Runs one staged shot through each ending; the level's outcome must be the same every time.
class EnemyShotEndTest : public EnemyTest, public ::testing::WithParamInterface<BulletEndCase> {};

TEST_P(EnemyShotEndTest, AFollowedBulletThatEndsWithoutAHitStillFailsTheLevel) {
    const BulletEndCase& c = GetParam();
    world.CreateObject("LevelManager").AddComponent<LevelManager_Tarvo>();
    EnemyShootSequence& sequence = MakeShootSequence();
    Enemy* shooter = SpawnEnemy({3, 0, 10}, true);
    // A short delay, so the shot falls within the 30 frames the loop below waits.
    shooter->Brain()->GetComponentInChildren<Enemy_ShootPlayer>(true)->delayToShootPlayerOnceDetected = 0.1f;
    EnemyGroup& group = MakeGroup({shooter});
    Frame();
    Enter(group);
    // Stops on the first frame that has the sequence running, while the bullet is still close to
    // the gun and its flight can be changed.
    for (int i = 0; i < 30 && !sequence.IsSequenceStarted(); ++i) Frame();
    ASSERT_TRUE(sequence.IsSequenceStarted());
    Bullet* bullet = sequence.FollowedBullet();
    ASSERT_NE(bullet, nullptr);
    // Without a bullet in flight and a player already in the shot, the checks after the ending
    // would prove nothing about it.
    ASSERT_TRUE(bullet->InFlight());
    ASSERT_EQ(mc->CurrentAction, Character::CharacterAction::GetShot);

    c.end(*this, *bullet);
    Frame(c.framesToDecide);
    EXPECT_FALSE(bullet->InFlight());
    EXPECT_TRUE(mc->IsDead);
    EXPECT_EQ(mc->CurrentAction, Character::CharacterAction::Dead);
    EXPECT_TRUE(gm->LevelHasEnded()) << "the level fails instead of waiting for ever";
}

INSTANTIATE_TEST_SUITE_P(
    WaysABulletEnds, EnemyShotEndTest,
    ::testing::Values(BulletEndCase{"OnAProp", 10,
                                    [](EnemyTest& t, Bullet& b) {
                                        // Centred one unit ahead with sides of 3, the box reaches
                                        // 1.5 each way. It already encloses the bullet, so the
                                        // bullet cannot slip past it.
                                        eng::Object& prop = t.world.CreateObject("Prop");
                                        prop.SetLayer(t.content.LayerIndex("Props"));
                                        prop.SetPosition(b.GetObject().Position() +
                                                         b.GetObject().Forward() * 1.0f);
                                        prop.AddComponent<eng::BoxCollider>()->SetSize({3, 3, 3});
                                    }},
                      BulletEndCase{"OnTheFloor", 30,
                                    [](EnemyTest&, Bullet& b) {
                                        // Turned straight down so that it meets the floor. The up
                                        // hint must not be parallel to the view direction, hence
                                        // Forward in its place.
                                        b.GetObject().SetRotation(
                                            eng::Quat::LookRotation(eng::Vec3::Down(), eng::Vec3::Forward()));
                                    }},
                      BulletEndCase{"AtItsExpiry", 11 * 60,
                                    [](EnemyTest&, Bullet& b) {
                                        // With no gravity and a course straight up, the bullet
                                        // meets nothing and does not fall back, so only its own
                                        // lifetime can end it.
                                        b.gravity = 0;
                                        b.GetObject().SetRotation(
                                            eng::Quat::LookRotation(eng::Vec3::Up(), eng::Vec3::Forward()));
                                    }},
                      BulletEndCase{
                          "TakenBackByThePool", 2,
                          [](EnemyTest&, Bullet&) {
                              // Spawns as many copies as the pool holds, so the followed one is
                              // handed out again wherever it stood in the order. They appear far
                              // behind and above the player, where they cannot hit anyone.
                              Brantik::PoolManager* pools = Brantik::PoolManager::Instance();
                              for (int i = 0; i < pools->PoolSize("EnemyBullet"); ++i)
                                  pools->SpawnFromPool("EnemyBullet", {0, 20, -50}, eng::Quat::Identity());
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

// The pool hands bullets out in turn: the followed bullet, handed out again for another shot, is
// another flight. The sequence must not follow it (the camera would turn to wherever that one flies,
// here behind the player) but still decide the shot it staged.
TEST_F(EnemyTest, AFollowedBulletHandedOutAgainByThePoolIsNoLongerFollowed) {
    world.CreateObject("LevelManager").AddComponent<LevelManager_Tarvo>();
    EnemyShootSequence& sequence = MakeShootSequence();
    Enemy* shooter = SpawnEnemy({3, 0, 10}, true);
    shooter->Brain()->GetComponentInChildren<Enemy_ShootPlayer>(true)->delayToShootPlayerOnceDetected = 0.1f;
    EnemyGroup& group = MakeGroup({shooter});
    Frame();
    Enter(group);
    for (int i = 0; i < 30 && !sequence.IsSequenceStarted(); ++i) Frame();
    ASSERT_TRUE(sequence.IsSequenceStarted());
    Bullet* bullet = sequence.FollowedBullet();
    ASSERT_NE(bullet, nullptr);

    // Far behind the player, high up and to the left, while the real shot came from the front
    // right. A camera still tied to the copy would be plainly wrong.
    const eng::Vec3 elsewhere{-30, 20, -50};
    Brantik::PoolManager* pools = Brantik::PoolManager::Instance();
    for (int i = 0; i < pools->PoolSize("EnemyBullet"); ++i)
        pools->SpawnFromPool("EnemyBullet", elsewhere, eng::Quat::Identity());
    // Shows that the pointer still names a live copy that has moved, so the null from
    // FollowedBullet() comes from telling flights apart and not from a lost object.
    EXPECT_EQ(bullet->GetObject().Position(), elsewhere) << "the same copy, in its new use";
    EXPECT_EQ(sequence.FollowedBullet(), nullptr);

    // Past the half second after which the sequence changes to its last camera.
    Seconds(0.6f);
    ASSERT_TRUE(sequence.vCamEndGetShot->GetObject().ActiveSelf());
    eng::Vec3 center = mc->Body()->Center()->Position();
    // Direction from the player's centre to the aim target. A negative dot product below means it
    // points more than 90 degrees away from the reused copy.
    eng::Vec3 aim = (sequence.camAimTarget->Position() - center).Normalized();
    EXPECT_LT(eng::Dot(aim, (elsewhere - center).Normalized()), 0.0f) << "not toward the new use";
    EXPECT_GT(sequence.vCamEndGetShot->HeadingBias(), 0.0f) << "toward where the shot came from, the right";
    EXPECT_TRUE(mc->IsDead) << "the staged shot is still decided";
}

// A fight is over when its enemies are down, or once the ride has passed every one still standing:
// an enemy left behind (or gone out of view) cannot be reached and must not hold the slow motion.
TEST_F(EnemyTest, TheFightLetsGoOnceTheRideHasPassedEveryEnemyStillStanding) {
    Enemy* nearer = SpawnEnemy({-1, 0, 10});
    Enemy* farther = SpawnEnemy({1, 0, 14});
    // Stands far beyond the places the player is moved to and dies after the entry, so the fight
    // can end only if corpses are not waited for.
    Enemy* dead = SpawnEnemy({0, 0, 30});
    EnemyGroup& group = MakeGroup({nearer, farther, dead});
    Frame();
    Enter(group);
    dead->Die();
    EXPECT_FALSE(group.FightIsOver());
    // Past the nearer enemy at z = 10, but short of the farther one at 14.
    mc->SetPosition({0, 0, 12});
    Frame();
    EXPECT_FALSE(group.FightIsOver()) << "one is still ahead";
    // Past both living enemies at z = 10 and 14, with only the corpse at 30 still ahead.
    mc->SetPosition({0, 0, 16});
    Frame();
    EXPECT_TRUE(group.FightIsOver()) << "the one ahead is a corpse: passed";
    // The count of three includes the corpse, whose second in the list has not run out yet.
    EXPECT_EQ(group.aliveEnemies.size(), 3u) << "the survivors stay in the list, to celebrate a death";
}

// The moves end where authored, the dive on the real clock, the run on the game clock.
struct MoveCase {
    const char* name;
    // True sets up Enemy_Dive, false Enemy_MoveToPoint.
    bool dive;
    float realSecondsToArrive;  // at time scale 0.5
};

// Gives each move the same start, end and slowed time, so the time of arrival tells which clock it
// runs on.
class EnemyMoveTest : public EnemyTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EnemyMoveTest, EndsAtItsPointOnItsClock) {
    const MoveCase& c = GetParam();
    Enemy* e = SpawnEnemy({0, 0, 10});
    eng::Object& end = world.CreateObject("End");
    end.SetPosition({3, 0, 8});
    // The move is added on a child object of the enemy and still has to carry the whole enemy,
    // whose position is what gets measured.
    eng::Object& holder = world.CreateObject("Move", &e->GetObject());
    if (c.dive) {
        auto* dive = holder.AddComponent<Enemy_Dive>();
        dive->endPoint = &end;
        // Delay and duration add up to 1 s. On the real clock that is also the arrival time at
        // half speed.
        dive->moveDelay = 0.5f;
        dive->moveDuration = 0.5f;
    } else {
        holder.AddComponent<Enemy_MoveToPoint>()->endPoint = &end;  // 1 s of game time
    }
    EnemyGroup& group = MakeGroup({e});
    Frame();
    eng::Time::SetTimeScale(0.5f);
    Enter(group);
    // Looks 0.15 s before the arrival, then 0.15 s after it. A dive on the game clock would need 2
    // s and miss the late check at 1.15. A run on the real clock would be there after 1 s and fail
    // the early check at 1.85.
    Seconds(c.realSecondsToArrive - 0.15f);
    EXPECT_GT(eng::Distance(e->Position(), end.Position()), 0.1f) << "not there early";
    Seconds(0.3f);
    eng::Time::SetTimeScale(1.0f);
    EXPECT_LT(eng::Distance(e->Position(), end.Position()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Moves, EnemyMoveTest,
                         ::testing::Values(MoveCase{"DiveInRealTime", true, 1.0f},
                                           MoveCase{"RunStretchedBySlowMotion", false, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tarvo
