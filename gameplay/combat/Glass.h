#pragma once
// A glass pane that shatters into one of its prepared broken versions when its volume is entered.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class AudioSourceComponent;
class Collider;
class Object;
}  // namespace eng

namespace Tarvo {

class Trigger;

class Glass : public eng::Component {
public:
    static constexpr float kShatteredLifetime = 5.0f;  // game seconds

    bool IsBroken() const { return isBroken; }
    // Intact to broken once; later calls do nothing.
    void Break();

    void OnFirstFrame() override;
    void OnDestroy() override;
    static void Describe(eng::TypeBuilder<Glass>& t);

    Trigger* trigger = nullptr;  // on the intact pane
    std::vector<eng::Object*> glassShattereds;
    eng::AudioSourceComponent* breakSound = nullptr;
    // Units a second at which the shards fly on along the bullet's way, spread around it.
    float shardSpeed = 4.0f;

private:
    void Trigger_OnEnter(eng::Collider& collider);
    void Scatter(eng::Object& shattered);
    bool isBroken = false;
    eng::Vec3 hitDirection = eng::Vec3::Forward();
};

}  // namespace Tarvo
