/*
 * Ties one camera object to the run of the sequence: active from start to stop, and skipped when
 * none is set.
 */
#include "combat/TauntSequence.h"

#include "platform/core/Object.h"

namespace Tarvo {

ENG_REGISTER_COMPONENT(TauntSequence, "TauntSequence");

void TauntSequence::StartSequence() {
    Sequence::StartSequence();
    if (vCamTaunt) vCamTaunt->SetActive(true);
}

void TauntSequence::StopSequence() {
    Sequence::StopSequence();
    if (vCamTaunt) vCamTaunt->SetActive(false);
}

void TauntSequence::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace Tarvo
