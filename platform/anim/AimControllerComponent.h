#pragma once
// The switch of an AimIK (content type "AimController"): while this component is disabled the AimIK
// leaves the pose alone; enabling it blends the AimIK's weight in from 0 over blendInTime seconds of
// game time. The game enables it (and its AimIK) only while the player shoots.
//
// `ik` names the AimIK it switches; null: the AimIK on its own object.

#include "platform/anim/AimSolver.h"
#include "platform/core/Component.h"

namespace eng {

class AimIK;
template <typename T>
class TypeBuilder;

class AimControllerComponent : public Component {
public:
    AimIK* ik = nullptr;
    float blendInTime = 0.2f;  // seconds of game time

    static void Describe(TypeBuilder<AimControllerComponent>& t);

    // The weight the last solve used: the AimIK's weight times the blend-in; 0 while disabled.
    float CurrentWeight() const { return control.CurrentWeight(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AimIK;
    AimController control;
};

}  // namespace eng
