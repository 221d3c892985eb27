#include "kit/Sequence.h"

namespace Brantik {

void Sequence::StartSequence() {
    isSequenceStarted = true;
    OnSequenceStarted.Invoke();
}

void Sequence::StopSequence() {
    isSequenceStarted = false;
    OnSequenceEnded.Invoke();
}

}  // namespace Brantik
