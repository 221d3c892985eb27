// Skins by level and the random looks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/SaveManager.h"
#include "kit/SkinSetters.h"
#include "kit/Skins.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/graphics/Material.h"

namespace Brantik {
namespace {

struct SkinCase {
    int level, every, skins, expected;
};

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
        eng::Object& o = world.CreateObject("skins");
        item = o.AddComponent<SkinItemColor>();
        item->mat = &material;
        item->skins = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
        manager = o.AddComponent<SkinManager>();
        manager->skinItems = {item};
        manager->changeSkinEveryLevel = 1;
    }
    void TearDown() override { eng::Log::SetEchoToStderr(true); }

    eng::World world;
    eng::Material material;
    SkinItemColor* item = nullptr;
    SkinManager* manager = nullptr;
};

TEST_F(SkinManagerTest, TheFirstLevelShowsSkinZeroEvenWhenTheFormulaGivesAnother) {
    manager->changeSkin = true;
    world.Frame(1 / 60.0f);
    EXPECT_EQ(manager->CurrentSkinIndex(), 0);
    EXPECT_EQ(material.GetColor("_Color"), (eng::Color{1, 0, 0, 1}));
}

TEST_F(SkinManagerTest, WithoutChangeSkinTheSkinStaysAndAShortListKeepsItsLook) {
    SaveManager::currentSave().level = 7;
    world.Frame(1 / 60.0f);
    EXPECT_EQ(manager->CurrentSkinIndex(), 0);
    eng::LogCapture capture;
    manager->SetSkins(9);
    EXPECT_EQ(manager->CurrentSkinIndex(), 9);
    EXPECT_TRUE(capture.HasWarningContaining("no entry for skin 9"));
}

// The skin setter may come up before the skin manager, and the skin modules' first frame before the
// manager's: whatever the order, the look is the one the level decides (the manager's own choice with
// changeSkin, else the setter's), on the materials and in the modules alike.
TEST(SkinOrderTest, EitherOrderOfCreationAndFirstFramesGivesTheSameLook) {
    for (bool changeSkin : {false, true})
        for (bool setterFirst : {false, true})
            for (bool modulesFirst : {false, true}) {
                SCOPED_TRACE(std::string(changeSkin ? "level's skin" : "setter's skin") +
                             (setterFirst ? ", setter first" : ", manager first") +
                             (modulesFirst ? ", modules first" : ", modules after the manager"));
                eng::World world;                      // with a fresh save
                SaveManager::currentSave().level = 7;  // blocks of 5 with 4 skins: skin 2
                eng::Material material;
                const std::vector<eng::Color> colors = {
                    {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
                auto addSetter = [&] {
                    eng::Object& o = world.CreateObject("setter");
                    o.SetActive(false);
                    o.AddComponent<Tarvo::SkinSetter>()->skin = 1;
                    o.SetActive(true);
                };
                std::vector<eng::Object*> looks;
                auto addModules = [&] {
                    eng::Object& o = world.CreateObject("modules");
                    o.SetActive(false);
                    auto* modules = o.AddComponent<SkinModules>();
                    for (int i = 0; i < 4; ++i)
                        looks.push_back(&world.CreateObject("look" + std::to_string(i), &o));
                    modules->parents = looks;
                    o.SetActive(true);
                };
                if (setterFirst) addSetter();
                if (modulesFirst) addModules();
                eng::Object& managerObject = world.CreateObject("manager");
                managerObject.SetActive(false);
                auto* item = managerObject.AddComponent<SkinItemColor>();
                item->mat = &material;
                item->skins = colors;
                auto* manager = managerObject.AddComponent<SkinManager>();
                manager->skinItems = {item};
                manager->changeSkin = changeSkin;
                manager->changeSkinEveryLevel = 5;
                managerObject.SetActive(true);
                if (!setterFirst) addSetter();
                if (!modulesFirst) addModules();
                world.Frame(1 / 60.0f);

                int expected = changeSkin ? 2 : 1;
                EXPECT_EQ(manager->CurrentSkinIndex(), expected);
                EXPECT_EQ(material.GetColor("_Color"), colors[static_cast<size_t>(expected)]);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(looks[static_cast<size_t>(i)]->ActiveSelf(), i == expected) << "look " << i;
            }
}

}  // namespace
}  // namespace Brantik
