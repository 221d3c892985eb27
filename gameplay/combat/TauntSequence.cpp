/*
 * Switches a level camera on for as long as the sequence runs, searching for it by name at the
 * start and then on each update until it is found.
 */
#include "gameplay/combat/TauntSequence.h"

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/WellKnown.h"

namespace Tarvo {

void TauntSequence::StartSequence() {
    Sequence::StartSequence();
    if (!vCamTaunt) vCamTaunt = eng::WellKnown::Find(GetWorld(), vCamTauntName);
    if (vCamTaunt) vCamTaunt->SetActive(true);
}

void TauntSequence::OnUpdate() {
    // Once the camera is known this returns at once, so neither the search nor the switching on is
    // repeated.
    if (vCamTaunt || !IsSequenceStarted() || vCamTauntName.empty()) return;
    vCamTaunt = eng::WellKnown::Find(GetWorld(), vCamTauntName);
    if (vCamTaunt) vCamTaunt->SetActive(true);
}

void TauntSequence::StopSequence() {
    Sequence::StopSequence();
    if (vCamTaunt) vCamTaunt->SetActive(false);
}

void TauntSequence::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void TauntSequence::Describe(eng::TypeBuilder<TauntSequence>& t) {
    t.Base<Brantik::Sequence>()
        .Field("vCamTaunt", &TauntSequence::vCamTaunt)
        .Field("vCamTauntName", &TauntSequence::vCamTauntName);
}

}  // namespace Tarvo
