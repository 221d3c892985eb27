/*
 * Keeps the started flag and raises the matching event on each call, so stopping a sequence that
 * never started still raises OnSequenceEnded.
 */
#include "kit/Sequence.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void Sequence::StartSequence() {
    isSequenceStarted = true;
    OnSequenceStarted.Invoke();
}

void Sequence::StopSequence() {
    isSequenceStarted = false;
    OnSequenceEnded.Invoke();
}

void Sequence::Describe(eng::TypeBuilder<Sequence>& t) {
    t.Method("StartSequence", &Sequence::StartSequence).Method("StopSequence", &Sequence::StopSequence);
}

}  // namespace Brantik
