#pragma once
// A glass pane that shatters into one of its prepared broken versions when its volume is entered.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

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

private:
    void Trigger_OnEnter(eng::Collider& collider);
    bool isBroken = false;
};

}  // namespace Tarvo
