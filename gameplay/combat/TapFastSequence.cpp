/*
 * Turns taps into a gauge value that drains by itself, faster the fuller it is. While the sequence
 * runs, each update adds at most one tap's bonus, applies the drain, clamps the result and hands
 * it to the display, if one was registered at the start. Stopping freezes the value, which stays
 * readable through CurrentTapPercent().
 */
#include "gameplay/combat/TapFastSequence.h"

#include <algorithm>

#include "platform/canvas/EventSystem.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/WellKnown.h"
#include "platform/fx/AudioService.h"

namespace Tarvo {

void TapFastSequence::StartSequence() {
    Sequence::StartSequence();
    tapSequenceUI = uiInstance;
    if (tapSequenceUI) tapSequenceUI->StartSequence();
    if (!vCamTapFast) vCamTapFast = eng::WellKnown::Find(GetWorld(), vCamTapFastName);
    if (vCamTapFast) vCamTapFast->SetActive(true);
}

void TapFastSequence::StopSequence() {
    Sequence::StopSequence();
    if (tapSequenceUI && tapSequenceUI == uiInstance) tapSequenceUI->StopSequence();
    tapSequenceUI = nullptr;
}

void TapFastSequence::OnUpdate() {
    if (!IsSequenceStarted()) return;
    float dt = eng::Time::DeltaTime();
    if (eng::EventSystem::Of(GetWorld()).PointerDownOutsideUi()) {
        currentTapPercent += tapBonusPercent;
        eng::Haptics::Play(eng::HapticKind::ImpactMedium);
        // A little higher as the gauge fills, so a fast run-up sounds like one.
        eng::AudioService::Of(GetWorld()).PlayOneShot("tap", 0.6f + 0.4f * currentTapPercent);
    }
    float p = currentTapPercent - decceleration * dt;
    // The inner clamp keeps a negative p from turning the drain into a gain. With the default
    // values a full gauge loses 0.3 + 0.6 = 0.9 a second, a half-full one 0.6, so about 9 and 6
    // taps a second hold it there.
    p -= deccelerationMajoration * std::clamp(p, 0.0f, 1.0f) * dt;
    currentTapPercent = std::clamp(p, 0.0f, 1.0f);
    // A display destroyed meanwhile has cleared its registration.
    if (tapSequenceUI && tapSequenceUI == uiInstance) tapSequenceUI->SetFillAmount(currentTapPercent);
}

void TapFastSequence::OnDestroy() {
    // Another sequence may have taken the slot in its OnCreate; that one must stay registered.
    if (instance == this) instance = nullptr;
}

void TapFastSequence::Describe(eng::TypeBuilder<TapFastSequence>& t) {
    t.Base<Brantik::Sequence>()
        .Field("vCamTapFast", &TapFastSequence::vCamTapFast)
        .Field("vCamTapFastName", &TapFastSequence::vCamTapFastName)
        .Field("tapBonusPercent", &TapFastSequence::tapBonusPercent)
        .Field("decceleration", &TapFastSequence::decceleration)
        .Field("deccelerationMajoration", &TapFastSequence::deccelerationMajoration);
}

}  // namespace Tarvo
