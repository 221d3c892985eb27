// What the gameplay components need from their content: the loader names each reference left out,
// once, with the file, the path inside it and the object; and a component whose own invariants break
// stops a debug build where it happens instead of skipping the step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/Weapon.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "tests/support/LoaderWarnings.h"

namespace Tarvo {
namespace {

class GameplayReferencesTest : public testsupport::LoaderWarningsTest {
protected:
    GameplayReferencesTest() {
        content.Write("layers.json", R"({"layers": ["Default", "Trigger"]})");
        // A gun as a template, its muzzle and settings left out.
        content.Write("templates/Gun.json",
                      R"({"root": {"name": "Gun", "components": [{"type": "Weapon"}]}})");
        // The player's run-up as a template that leaves its jump to the copy.
        content.Write("templates/Runner.json", R"({"root": {"name": "Runner", "id": "runner",
            "components": [{"type": "MainCharacter", "_body": "#body", "_brain": "#runner"}],
            "children": [{"name": "Body", "components": [{"type": "Character_Body", "id": "body", "_center": "#runner"}]},
                {"name": "Behaviours", "components": [{"type": "Character_RunWithChair"}]}]}})");
        OpenLibrary();
    }
};

TEST_F(GameplayReferencesTest, EachReferenceAGameplayComponentCannotWorkWithoutIsNamedWithItsFileAndPath) {
    struct Case {
        const char* objects;
        std::vector<std::string> warnings;  // each the start of one warning, in order
    } cases[] = {
        // A character's own parts, the base type's fields named under the derived type.
        {R"({"name": "Enemy", "active": false, "components": [{"type": "Enemy"}]})",
         {"scenes/S0.json: /objects/0/components/0/_body: Enemy needs \"_body\" (on the object \"Enemy\")",
          "scenes/S0.json: /objects/0/components/0/_brain: Enemy needs \"_brain\" (on the object "
          "\"Enemy\")"}},
        // Deep in a tree, beside the ones it has: only the missing ones.
        {R"({"name": "Group", "active": false, "components": [{"type": "EnemyGroup", "enterTrigger": "#enter",
            "endPoint": "#end"}], "children": [
            {"name": "Enter", "layer": "Trigger", "components": [{"type": "Trigger", "id": "enter"}]},
            {"name": "End", "id": "end", "children": [{"name": "Body",
                "components": [{"type": "Character_Body"}]}]}]})",
         {"scenes/S1.json: /objects/0/components/0/startCamTargPoint: EnemyGroup needs \"startCamTargPoint\" "
          "(on the object \"Group\")",
          "scenes/S1.json: /objects/0/components/0/endCamTargPoint: EnemyGroup needs \"endCamTargPoint\" (on "
          "the object \"Group\")",
          "scenes/S1.json: /objects/0/children/1/children/0/components/0/_center: Character_Body needs "
          "\"_center\" (on the object \"Group/End/Body\")"}},
        // In a template: the template's file and path, and where the copy sits in the scene.
        {R"({"name": "Hand", "active": false, "children": [{"template": "Gun"}]})",
         {"templates/Gun.json: /root/components/0/muzzleTransform: Weapon needs \"muzzleTransform\" (on the "
          "object \"Hand/Gun\")",
          "templates/Gun.json: /root/components/0/_settings: Weapon needs \"_settings\" (on the object "
          "\"Hand/Gun\")"}},
        {R"({"template": "Runner", "active": false})",
         {"templates/Runner.json: /root/children/1/components/0/runToChairTransition: Character_RunWithChair "
          "needs \"runToChairTransition\" (on the object \"Runner/Behaviours\")"}},
        // The copy's user may fill it in.
        {R"({"name": "Rig", "active": false, "children": [{"template": "Runner", "overrides": [
            {"path": "Behaviours", "type": "Character_RunWithChair", "fields": {"runToChairTransition": "#jump"}}]},
            {"name": "Jump", "components": [{"type": "Character_RunToChairTransition", "id": "jump",
                "chairRiding": "#ride"}, {"type": "Character_ChairRiding", "id": "ride"}]}]})",
         {}},
    };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].objects);
        std::string scene = "S";
        scene += std::to_string(i);  // not "S" + ...: GCC 12 warns falsely of an overlapping copy there
        std::vector<std::string> warnings = LoadWarnings(scene, cases[i].objects);
        ASSERT_EQ(warnings.size(), cases[i].warnings.size()) << (warnings.empty() ? "" : warnings.front());
        for (size_t w = 0; w < warnings.size(); ++w)
            EXPECT_NE(warnings[w].find(cases[i].warnings[w]), std::string::npos) << warnings[w];
    }
}

#ifndef NDEBUG
// A character's body, hit feedback or behaviour only works for the character above it; one placed
// elsewhere is a programmer's mistake, not content to skip.
TEST_F(GameplayReferencesTest, ACharacterComponentWithNoCharacterAboveItStopsADebugBuild) {
    EXPECT_DEATH(world.CreateObject("Body").AddComponent<Character_Body>(),
                 "a character's component sits on its character or below it");
}

TEST_F(GameplayReferencesTest, AWeaponShotFromNoCharactersHandStopsADebugBuild) {
    eng::Object& gun = world.CreateObject("Gun");
    auto* weapon = gun.AddComponent<Weapon>();
    weapon->muzzleTransform = &gun;
    EXPECT_DEATH(weapon->Shoot(eng::Vec3::Forward(), false),
                 "a weapon is shot from the hand of its character");
}
#endif

}  // namespace
}  // namespace Tarvo
