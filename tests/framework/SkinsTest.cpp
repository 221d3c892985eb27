// Skins by level and the random looks.

#include <gtest/gtest.h>

#include "framework/SaveManager.h"
#include "framework/Skins.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/graphics/Material.h"

namespace Brantik {
namespace {

struct SkinCase {
    int level, every, skins, expected;
};

// The level is divided by the block size without remainder, then wrapped by the number of skins: 7
// / 5 = 1, and 20 / 5 = 4 wraps to 0 with four skins. Index 0 stays 0 and the others are
// reordered, so four skins appear in the order 0, 2, 3, 1.
TEST(SkinsTest, TheLevelChoosesItsSkinInBlocksWithTheMiddleSkinsReordered) {
    // The first level's override to skin 0 is the manager's; this is the formula alone.
    const SkinCase cases[] = {
        {7, 5, 3, 2},   // a = 1, i = 1, shown as 2
        {12, 5, 2, 0},  // a = 2, i = 0
        {4, 5, 4, 0},  {5, 5, 4, 2}, {10, 5, 4, 3}, {15, 5, 4, 1},
        {20, 5, 4, 0}, {1, 1, 4, 2},  // the formula gives 2 at level 1 with blocks of one level
    };
    for (const SkinCase& c : cases)
        EXPECT_EQ(SkinManager::SkinForLevel(c.level, c.every, c.skins), c.expected)
            << "level " << c.level << ", blocks of " << c.every << ", " << c.skins << " skins";
}

class SkinManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        // The current save is static and outlives the fixture, so it is reset here and again in
        // TearDown to keep one test's level out of the next.
        SaveManager::currentSave = GameData{};
        eng::Object& o = world.CreateObject("skins");
        item = o.AddComponent<SkinItemColor>();
        item->mat = &material;
        item->skins = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
        manager = o.AddComponent<SkinManager>();
        manager->skinItems = {item};
        manager->changeSkinEveryLevel = 1;
    }
    void TearDown() override {
        SaveManager::currentSave = GameData{};
        eng::Log::SetEchoToStderr(true);
    }

    eng::World world;
    eng::Material material;
    SkinItemColor* item = nullptr;
    SkinManager* manager = nullptr;
};

TEST_F(SkinManagerTest, TheFirstLevelShowsSkinZeroEvenWhenTheFormulaGivesAnother) {
    // Must be set before the first frame, where the skin is chosen. With blocks of one level and
    // four skins the formula gives 2 at level 1, which is blue, so red can only come from the
    // first level's override.
    manager->changeSkin = true;
    world.Frame(1 / 60.0f);
    EXPECT_EQ(manager->CurrentSkinIndex(), 0);
    EXPECT_EQ(material.GetColor("_Color"), (eng::Color{1, 0, 0, 1}));
}

TEST_F(SkinManagerTest, WithoutChangeSkinTheSkinStaysAndAShortListKeepsItsLook) {
    // By the formula, level 7 would give 7 modulo 4 = 3, shown as skin 1. The index staying 0
    // therefore shows that changeSkin, left at its default, keeps the formula out.
    SaveManager::currentSave.level = 7;
    world.Frame(1 / 60.0f);
    EXPECT_EQ(manager->CurrentSkinIndex(), 0);
    eng::LogCapture capture;
    // The item has four colours, so there is no entry 9: the manager still takes the index, and
    // the gap is reported as a warning.
    manager->SetSkins(9);
    EXPECT_EQ(manager->CurrentSkinIndex(), 9);
    EXPECT_TRUE(capture.HasWarningContaining("no entry for skin 9"));
}

}  // namespace
}  // namespace Brantik
