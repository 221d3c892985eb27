// Trigger relays: layer filtering, the once-only switch, and the exits of every body.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/combat/Trigger.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

namespace Tarvo {
namespace {

// Moves small kinematic spheres into and out of a trigger box at the origin and checks which
// contacts the relay passes on. The fixture logs enters and exits by object name in one ordered
// list and only counts stays, since they repeat. Bodies start outside the box, and the world is
// stepped after each move so that the physics notices the contact begin or end.
constexpr int kPlayer = 8;
constexpr int kEnemy = 9;

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Time::SetFixedDeltaTime(0.02f);
        eng::Object& volume = world.CreateObject("volume");
        volume.AddComponent<eng::BoxCollider>()->SetTrigger(true);
        volume.GetComponent<eng::BoxCollider>()->SetSize({2, 2, 2});
        trigger = volume.AddComponent<Trigger>();
        // The mask holds one bit per layer: 1 << 8 is 256, while layer 9 would need 512, so the
        // enemy layer has no bit in common with it.
        trigger->masksToCheck.bits = 1u << kPlayer;
        trigger->OnEnter.Add(this,
                             [this](eng::Collider& c) { heard.push_back("enter:" + c.GetObject().Name()); });
        trigger->OnStay.Add(this, [this](eng::Collider&) { ++stays; });
        trigger->OnExit.Add(this,
                            [this](eng::Collider& c) { heard.push_back("exit:" + c.GetObject().Name()); });
    }

    // A kinematic body with a small sphere, placed far away on `layer`.
    eng::Object& Body(const std::string& name, int layer) {
        eng::Object& o = world.CreateObject(name);
        o.SetLayer(layer);
        // The box reaches from -1 to 1 on each axis, so nothing overlaps until a test moves the
        // body.
        o.SetPosition({0, 0, -10});
        auto* rb = o.AddComponent<eng::RigidBody>();
        rb->SetKinematic(true);
        o.AddComponent<eng::SphereCollider>()->SetRadius(0.25f);
        return o;
    }
    void Step(int frames = 3) {
        for (int i = 0; i < frames; ++i) world.Frame(0.02f);
    }

    eng::World world;
    Trigger* trigger = nullptr;
    std::vector<std::string> heard;
    int stays = 0;
};

TEST_F(TriggerTest, ABodyOutsideTheLayerSetProducesNoEventOfAnyKind) {
    eng::Object& enemy = Body("enemy", kEnemy);
    Step();
    enemy.SetPosition({0, 0, 0});
    Step();
    enemy.SetPosition({0, 0, 10});
    Step();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(stays, 0);
}

TEST_F(TriggerTest, AOnceOnlyTriggerRelaysOneEntryButTheExitOfEveryBody) {
    trigger->triggerOnce = true;
    eng::Object& a = Body("a", kPlayer);
    eng::Object& b = Body("b", kPlayer);
    Step();
    a.SetPosition({0, 0, 0});
    Step();
    // b arrives while a is still inside and the single entry is already used, so only its exit may
    // show up in the list.
    b.SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_GT(stays, 0) << "stays go on after the trigger is spent";
    a.SetPosition({0, 0, 10});
    b.SetPosition({0, 0, 10});
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"enter:a", "exit:a", "exit:b"}));
    EXPECT_TRUE(trigger->IsTriggered());
}

TEST_F(TriggerTest, AnEmptyLayerSetNeverRelays) {
    trigger->masksToCheck.bits = 0;
    eng::Object& a = Body("a", kPlayer);
    Step();
    a.SetPosition({0, 0, 0});
    Step();
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace Tarvo
