// The weapon progression: lookup by id, the weapon put in the main character's hand, and the save
// moved on to the next weapon.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Weapon.h"
#include "gameplay/combat/WeaponManager.h"
#include "gameplay/combat/WeaponSettings.h"
#include "kit/SaveManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Storage.h"
#include "tests/support/TempDataFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

// A temporary data folder and a fresh save for each test.
class SaveFolder : public ::testing::Test {
protected:
    void SetUp() override { eng::Log::SetEchoToStderr(false); }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }
    bool SaveWritten() const { return fs::exists(Brantik::SaveManager::SavePath()); }
    Brantik::GameData WrittenSave() const {
        Brantik::GameData inMemory = Brantik::SaveManager::currentSave();
        std::optional<Brantik::GameData> read = Brantik::SaveManager::LoadGame();
        Brantik::SaveManager::currentSave() = inMemory;
        return read.value_or(Brantik::GameData{});
    }

    // The shipped content for the tests that load the main scene; the world reads none until then.
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    test_support::TempDataFolder data{world, "tarvo-weapons"};
    fs::path folder = data.path;
};

// A weapon manager over settings made here, with ids chosen by the case; no main character.
class WeaponManagerTest : public SaveFolder {
protected:
    void UseWeapons(std::vector<int> ids) {
        for (int id : ids) {
            settings.push_back(std::make_unique<WeaponSettings>());
            settings.back()->id = id;
        }
        eng::Object& o = world.CreateObject("Weapons");
        o.SetActive(false);
        manager = o.AddComponent<WeaponManager>();
        for (auto& s : settings) manager->gameWeapons.push_back(s.get());
    }
    // The manager's first frame equips the player.
    void StartScene() {
        manager->GetObject().SetActive(true);
        world.Frame(1 / 60.0f);
    }
    WeaponSettings* Entry(int index) const { return index < 0 ? nullptr : settings[index].get(); }

    std::vector<std::unique_ptr<WeaponSettings>> settings;
    WeaponManager* manager = nullptr;
};

struct LookupCase {
    std::vector<int> ids;
    int asked;
    int entry;  // index in the list, -1 for none
};

TEST_F(WeaponManagerTest, LookupIsBoundedByTheCountAndFallsBackToTheFirstEntry) {
    const LookupCase cases[] = {
        {{0, 1, 2}, 0, 0},  {{0, 1, 2}, 2, 2},  {{0, 1, 2}, 3, -1},  // the count bounds the ids
        {{0, 5, 7}, 1, 0},  {{0, 5, 7}, 5, -1},                      // no match: the first entry
        {{2, 0, 1}, 1, 2},  {{1, 1, 0}, 1, 0},                       // the first match in list order
        {{0, 1, 2}, -1, 0},                                          // below every id: no match
        {{}, 0, -1},        {{}, -1, -1},                            // an empty list has nothing
    };
    for (const LookupCase& c : cases) {
        settings.clear();
        for (int id : c.ids) {
            settings.push_back(std::make_unique<WeaponSettings>());
            settings.back()->id = id;
        }
        WeaponManager lookup;
        for (auto& s : settings) lookup.gameWeapons.push_back(s.get());
        EXPECT_EQ(lookup.GetPlayerWeapon(c.asked), Entry(c.entry))
            << "ids " << ::testing::PrintToString(c.ids) << ", asked " << c.asked;
    }
}

TEST_F(WeaponManagerTest, EquippingTheLastWeaponLeavesNoNextOne) {
    UseWeapons({0, 1, 2});
    Brantik::SaveManager::currentSave().currentWeaponID = 1;
    StartScene();
    EXPECT_EQ(manager->NextPlayerWeapon(), Entry(2));
    Brantik::SaveManager::currentSave().currentWeaponID = 2;
    manager->InitPlayerWeapon();
    EXPECT_EQ(manager->NextPlayerWeapon(), nullptr);
    EXPECT_FALSE(SaveWritten()) << "equipping the saved weapon writes nothing";
}

// A saved id the progression lacks (a damaged or edited save) means the nearest weapon, with a
// warning that names the field; never an empty hand or an overflow on the way to the next one.
TEST_F(WeaponManagerTest, AnIdBeyondTheProgressionIsRepairedToTheNearestWeapon) {
    UseWeapons({0, 1, 2});
    struct Case {
        int saved;
        int repaired;
    };
    for (Case c : {Case{99, 2}, Case{std::numeric_limits<int>::max(), 2}, Case{-5, 0}}) {
        SCOPED_TRACE(c.saved);
        eng::LogCapture log;
        Brantik::SaveManager::currentSave().currentWeaponID = c.saved;
        manager->InitPlayerWeapon();
        EXPECT_EQ(Brantik::SaveManager::currentSave().currentWeaponID, c.repaired);
        EXPECT_EQ(manager->NextPlayerWeapon(), c.repaired == 2 ? nullptr : Entry(c.repaired + 1));
        EXPECT_TRUE(
            log.HasWarningContaining("currentWeaponID " + std::to_string(c.saved) + " names no weapon"))
            << ::testing::PrintToString(log.Warnings());
    }
}

TEST_F(WeaponManagerTest, AForcedIdIsWrittenIntoTheSave) {
    UseWeapons({0, 1, 2});
    Brantik::SaveManager::currentSave().currentWeaponID = 0;
    Brantik::SaveManager::currentSave().currencyCount = 40;
    manager->forceWeaponID = true;
    manager->weaponIDToForce = 2;
    StartScene();
    EXPECT_EQ(Brantik::SaveManager::currentSave().currentWeaponID, 2);
    ASSERT_TRUE(SaveWritten());
    EXPECT_EQ(WrittenSave().currentWeaponID, 2);
    EXPECT_EQ(WrittenSave().currencyCount, 40);
    EXPECT_EQ(manager->NextPlayerWeapon(), nullptr);
}

TEST_F(WeaponManagerTest, ANewWeaponAdvancesTheSaveUntilTheLastOne) {
    UseWeapons({0, 1, 2});
    Brantik::SaveManager::currentSave().currentWeaponID = 1;
    StartScene();
    manager->NotifyplayerGetNewWeapon();
    EXPECT_EQ(Brantik::SaveManager::currentSave().currentWeaponID, 2);
    EXPECT_EQ(WrittenSave().currentWeaponID, 2);

    fs::remove(Brantik::SaveManager::SavePath());
    manager->NotifyplayerGetNewWeapon();
    EXPECT_EQ(Brantik::SaveManager::currentSave().currentWeaponID, 2);
    EXPECT_FALSE(SaveWritten()) << "nothing follows the last weapon, so nothing is saved";
}

// The shipped main scene and first level: the weapon of the save in the hand once the scene is up.
struct InHandCase {
    int saved;
    const char* weapon;  // the template's root name
    const char* next;    // the next settings' asset, or none
};

class WeaponInHandTest : public SaveFolder, public ::testing::WithParamInterface<InHandCase> {
protected:
    void LoadGame(int savedWeapon) {
        Brantik::SaveManager::currentSave().currentWeaponID = savedWeapon;
        ASSERT_TRUE(Brantik::SaveManager::SaveGame());
        Brantik::SaveManager::currentSave() = Brantik::GameData{};  // the loader reads the file
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        world.LoadScene("Game", eng::LoadMode::Single);
        world.FlushEndOfFrame();
        for (int i = 0; i < 3; ++i) world.Frame(1 / 60.0f);
    }
};

TEST_P(WeaponInHandTest, TheMainCharacterHoldsTheSavedWeapon) {
    const InHandCase& c = GetParam();
    LoadGame(c.saved);
    MainCharacter* mc = MainCharacter::Instance();
    WeaponManager* manager = WeaponManager::Instance();
    ASSERT_NE(mc, nullptr);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(mc->CurrentWeapon, nullptr);
    EXPECT_EQ(mc->CurrentWeapon->GetObject().Name(), c.weapon);
    EXPECT_EQ(mc->CurrentWeapon->GetObject().Parent()->Name(), "WeaponHolder");
    EXPECT_EQ(mc->CurrentWeapon->Owner(), mc);
    ASSERT_NE(manager->CurrentPlayerWeapon(), nullptr);
    EXPECT_EQ(manager->CurrentPlayerWeapon()->id, std::min(c.saved, 3));
    if (c.next)
        EXPECT_EQ(manager->NextPlayerWeapon(), content.LoadAsset<WeaponSettings>(c.next));
    else
        EXPECT_EQ(manager->NextPlayerWeapon(), nullptr);
    std::vector<Weapon*> held;
    mc->GetObject().GetComponentsInChildren(held, true);
    EXPECT_EQ(held.size(), 1u) << "one weapon in the hand";
}

INSTANTIATE_TEST_SUITE_P(Saved, WeaponInHandTest,
                         ::testing::Values(InHandCase{2, "Uzi", "Weapons/GoldenGun"},
                                           InHandCase{3, "GoldenGun", nullptr},
                                           InHandCase{99, "GoldenGun", nullptr}),
                         [](const ::testing::TestParamInfo<InHandCase>& info) {
                             return std::string(info.param.weapon) + std::to_string(info.param.saved);
                         });

}  // namespace
}  // namespace Tarvo
