// The shipped poses against the shapes they are drawn with: a rider sits on the cushion, not above it,
// and a held gun stays outside the body in the poses the camera frames (the ride, the finish's boss
// pose, the enemies' idle poses at the level start).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gameplay/characters/MainCharacter.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyGroup.h"
#include "gameplay/combat/TapFastSequence.h"
#include "gameplay/player/Chair.h"
#include "kit/GameManager.h"
#include "kit/SaveManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/graphics/MeshRenderer.h"
#include "tests/support/TempDataFolder.h"

namespace Tarvo {
namespace {

using Action = Character::CharacterAction;
using Brantik::SaveManager;

constexpr float kFrame = 1.0f / 60.0f;

// A drawn body part: a built-in round mesh under its object's transform.
struct BodyShape {
    const eng::Object* object;
    bool capsule;
};

// The built-in sphere is 1 m across; the capsule 2 m tall and 1 m across along y. Tested in the
// mesh's own space, so a non-uniform scale is exact; `margin` (metres, roughly) shrinks the shape.
bool Inside(const BodyShape& shape, eng::Vec3 world, float margin) {
    eng::Vec3 p = shape.object->InverseTransformPoint(world);
    eng::Vec3 scale = shape.object->LossyScale();
    float size = std::min({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    float radius = 0.5f - margin / std::max(size, 1e-3f);
    if (radius <= 0.0f) return false;
    if (shape.capsule) p.y = p.y > 0.5f ? p.y - 0.5f : (p.y < -0.5f ? p.y + 0.5f : 0.0f);
    return p.Length() < radius;
}

std::vector<BodyShape> BodyShapes(const eng::Object& model, const eng::Object* except) {
    std::vector<eng::MeshRenderer*> renderers;
    model.GetComponentsInChildren(renderers, false);
    std::vector<BodyShape> shapes;
    for (eng::MeshRenderer* r : renderers) {
        const eng::Object* o = &r->GetObject();
        bool underExcept = false;
        for (const eng::Object* a = o; a; a = a->Parent()) underExcept |= a == except;
        if (underExcept) continue;
        if (r->mesh == "sphere" || r->mesh == "capsule") shapes.push_back({o, r->mesh == "capsule"});
    }
    return shapes;
}

// Points over every box of the weapon's drawing: corners, edge and face middles, centre.
std::vector<eng::Vec3> WeaponPoints(const eng::Object& weapon) {
    std::vector<eng::MeshRenderer*> renderers;
    weapon.GetComponentsInChildren(renderers, false);
    std::vector<eng::Vec3> points;
    for (eng::MeshRenderer* r : renderers)
        for (float x : {-0.5f, 0.0f, 0.5f})
            for (float y : {-0.5f, 0.0f, 0.5f})
                for (float z : {-0.5f, 0.0f, 0.5f})
                    points.push_back(r->GetObject().TransformPoint({x, y, z}));
    return points;
}

// The body parts a held gun passes through, by object name; empty when it is clear.
std::string GunThroughBody(const eng::Object& model, const eng::Object& weapon, const eng::Object* hand) {
    std::string hits;
    for (const BodyShape& shape : BodyShapes(model, hand))
        for (eng::Vec3 p : WeaponPoints(weapon))
            if (Inside(shape, p, 0.01f)) {
                const eng::Object* part = shape.object->Parent();
                hits += (part ? part->Name() : shape.object->Name()) + " ";
                break;
            }
    return hits;
}

class RiderPoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEchoToStderr(false);
        eng::Haptics::ClearRecorded();
        eng::Input::Reset();
        eng::Time::SetTimeScale(1.0f);
        SaveManager::currentSave = {};
        ASSERT_TRUE(SaveManager::SaveGame());
        std::string error;
        ASSERT_TRUE(content.LoadIndex(error)) << error;
        world.SetContent(&content);
        world.LoadScene("Game", eng::LoadMode::Single);
        world.FlushEndOfFrame();
        level = world.FindScene("SCN_Level_1");
        ASSERT_NE(level, nullptr);
        mc = MainCharacter::Instance();
        ASSERT_NE(mc, nullptr);
        Frame();
    }
    void TearDown() override {
        eng::Input::Reset();
        eng::Time::SetTimeScale(1.0f);
        eng::Log::SetEchoToStderr(true);
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Frame(kFrame);
            eng::Input::BeginFrame();
        }
    }
    template <typename F>
    bool FrameUntil(F done, int limit) {
        for (int n = 0; !done() && n < limit; ++n) Frame();
        return done();
    }
    // The level started, its enemies gone, the run-up at a fixed gauge.
    void StartRun() {
        for (eng::Object* root : level->Roots())
            if (root->GetComponent<EnemyGroup>()) world.Destroy(*root);
        world.FlushEndOfFrame();
        if (auto* gm = Brantik::GameManager::Current(); gm && !gm->IsLevelStarted())
            gm->UIManager_NotifyClickStartGame();
        ASSERT_NE(TapFastSequence::Instance(), nullptr);
        TapFastSequence::Instance()->StopSequence();
        TapFastSequence::Instance()->SetCurrentTapPercent(0.8f);
    }
    // The first object named `name` in the subtree, depth first.
    static eng::Object* FindNamed(eng::Object& root, std::string_view name) {
        if (root.Name() == name) return &root;
        for (eng::Object* c : root.Children())
            if (eng::Object* found = FindNamed(*c, name)) return found;
        return nullptr;
    }
    // The lowest drawn point of the thighs, which lie along the seat when sitting: their centre less
    // their radius.
    static float LowestThigh(eng::Object& model) {
        float lowest = 1e9f;
        for (const char* leg : {"Hips/UpperLeg_L/UpperLegMesh", "Hips/UpperLeg_R/UpperLegMesh"}) {
            const eng::Object* thigh = model.Find(leg);
            EXPECT_NE(thigh, nullptr) << leg;
            if (thigh) lowest = std::min(lowest, thigh->Position().y - 0.5f * thigh->LossyScale().x);
        }
        return lowest;
    }
    // The weapon holder that holds a weapon (the mannequin's own may stand empty).
    static eng::Object* FindHolder(eng::Object& root) {
        if (root.Name() == "WeaponHolder" && !root.Children().empty()) return &root;
        for (eng::Object* c : root.Children())
            if (eng::Object* found = FindHolder(*c)) return found;
        return nullptr;
    }
    // What is wrong with how `character` holds its gun now; empty when the gun is clear of the body.
    // The hand that holds it may touch it.
    static std::string GunClearance(eng::Object& character) {
        eng::Object* hips = FindNamed(character, "Hips");
        eng::Object* holder = FindHolder(character);
        if (!hips || !holder) return "no mannequin with a weapon holder";
        const eng::Object* hand = holder;
        while (hand && hand->Name() != "Hand_R") hand = hand->Parent();
        return GunThroughBody(*hips->Parent(), *holder, hand);
    }

    test_support::TempDataFolder data{"tarvo-poses"};
    eng::LogCapture log;
    eng::ContentLibrary content{std::string(TARVO_SOURCE_DIR) + "/content"};
    eng::World world;
    eng::Scene* level = nullptr;
    MainCharacter* mc = nullptr;
};

TEST_F(RiderPoseTest, TheRiderSitsOnTheCushionAndTheGunIsClearOfTheBody) {
    StartRun();
    ASSERT_TRUE(FrameUntil([&] { return mc->CurrentAction == Action::ChairRiding; }, 400));
    eng::Object* hips = FindNamed(mc->GetObject(), "Hips");
    ASSERT_NE(hips, nullptr);
    eng::Object& model = *hips->Parent();
    Chair* chair = mc->GetObject().GetComponentInChildren<Chair>();
    if (!chair) chair = world.FindObjectOfType<Chair>();
    ASSERT_NE(chair, nullptr);
    const eng::Object* cushion = chair->GetObject().Find("Sit/Cushion");
    ASSERT_NE(cushion, nullptr);
    Frame(90);  // the landing settled, the ride's idle pose on
    EXPECT_NEAR(LowestThigh(model), cushion->TransformPoint({0, 0.5f, 0}).y, 0.05f)
        << "the thighs rest on the cushion";
    EXPECT_EQ(GunClearance(mc->GetObject()), "") << "riding";
}

TEST_F(RiderPoseTest, AnEnemyOnAChairSitsOnItsCushion) {
    Frame(60);
    std::vector<Enemy*> enemies;
    world.FindObjectsOfType(enemies);
    int seated = 0;
    for (Enemy* enemy : enemies) {
        Chair* chair = enemy->GetObject().GetComponentInChildren<Chair>();
        eng::Object* hips = FindNamed(enemy->GetObject(), "Hips");
        if (!chair || !hips) continue;
        ++seated;
        const eng::Object* cushion = chair->GetObject().Find("Sit/Cushion");
        ASSERT_NE(cushion, nullptr);
        EXPECT_NEAR(LowestThigh(*hips->Parent()), cushion->TransformPoint({0, 0.5f, 0}).y, 0.05f)
            << enemy->GetObject().Name();
    }
    EXPECT_GT(seated, 0) << "the first floor has an enemy on a chair";
}

TEST_F(RiderPoseTest, TheTauntAtTheStartHoldsTheGunClearOfTheBody) {
    for (int sample = 0; sample < 4; ++sample) {
        Frame(15);
        EXPECT_EQ(GunClearance(mc->GetObject()), "") << "taunt, " << (sample + 1) * 15 << " frames in";
    }
}

TEST_F(RiderPoseTest, TheBossPoseHoldsTheGunClearOfTheBody) {
    StartRun();
    ASSERT_TRUE(FrameUntil([&] { return mc->CurrentAction == Action::EndLevel; }, 1200));
    ASSERT_TRUE(FrameUntil(
        [&] {
            return eng::Haptics::Recorded().size() > 0 &&
                   eng::Haptics::Recorded().back() == eng::HapticKind::ImpactLight;
        },
        400))
        << "the drop lands";
    for (int sample = 0; sample < 4; ++sample) {
        Frame(15);
        EXPECT_EQ(GunClearance(mc->GetObject()), "") << "boss pose, " << (sample + 1) * 15 << " frames in";
    }
}

TEST_F(RiderPoseTest, EveryArmedEnemyWaitsWithTheGunClearOfTheBody) {
    Frame(60);  // the idle poses blended in
    std::vector<Enemy*> enemies;
    world.FindObjectsOfType(enemies);
    int armed = 0;
    for (Enemy* enemy : enemies) {
        if (!FindHolder(enemy->GetObject())) continue;
        ++armed;
        EXPECT_EQ(GunClearance(enemy->GetObject()), "")
            << enemy->GetObject().Name() << " at idle pose " << enemy->position;
    }
    EXPECT_GT(armed, 0);
}

}  // namespace
}  // namespace Tarvo
