/*
 * Keeps a tap gauge while the sequence is started: a press adds a bonus, and every frame takes off
 * a steady loss and a second one that grows with the gauge.
 */
#include "combat/TapFastSequence.h"

#include <algorithm>

#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

namespace Tarvo {

ENG_REGISTER_COMPONENT(TapFastSequence, "TapFastSequence");

void TapFastSequence::StartSequence() {
    Sequence::StartSequence();
    if (vCamTapFast) vCamTapFast->SetActive(true);
}

void TapFastSequence::StopSequence() {
    Sequence::StopSequence();
}

void TapFastSequence::OnUpdate() {
    if (!IsSequenceStarted()) return;
    float dt = eng::Time::DeltaTime();
    if (eng::Input::PointerDown()) {
        currentTapPercent += tapBonusPercent;
        eng::Haptics::Play(eng::HapticKind::ImpactMedium);
    }
    float p = currentTapPercent - decceleration * dt;
    // With the default rates, 0.5 and a 0.1 s frame without a tap: 0.5 - 0.03 = 0.47, then 0.47 -
    // 0.6 * 0.47 * 0.1 = 0.4418.
    p -= deccelerationMajoration * std::clamp(p, 0.0f, 1.0f) * dt;
    currentTapPercent = std::clamp(p, 0.0f, 1.0f);
}

void TapFastSequence::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace Tarvo
