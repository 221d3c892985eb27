#pragma once
// The finish of the level: at the start line it places the end secretary where the character's
// salto from the chair will land; at the end line it hands the character to its end-of-level moves
// and switches from the riding camera to the end camera.

#include "kit/Sequence.h"

namespace eng {
class Collider;
class Object;
}  // namespace eng

namespace Tarvo {

class Character_EndLevelSequence;
class Secretary;
class Trigger;

class EndLevelSequence : public Brantik::Sequence {
public:
    // Called once at the start line with the run-up speed (units per second).
    void Init(float speed);
    void StartSequence() override;
    void Trigger_OnEnter(eng::Collider& other);

    void OnFirstFrame() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<EndLevelSequence>& t);

    Character_EndLevelSequence* endLevelCharaAbility = nullptr;
    eng::Object* vCamEnd = nullptr;
    eng::Object* vCamChairRiding = nullptr;
    float secretaryOffsetZ = 0.5f;  // units along world forward

private:
    Trigger* endLevelTrigger = nullptr;
    Secretary* endSecretary = nullptr;
    eng::Object* endBox = nullptr;
};

}  // namespace Tarvo
