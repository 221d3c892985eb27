#pragma once
// A scripted stretch of play that something starts and something later stops. Neither call is
// refused: starting a started sequence raises OnSequenceStarted again.

#include "platform/core/Callbacks.h"
#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Brantik {

class ISequence {
public:
    virtual ~ISequence() = default;
    virtual void StartSequence() = 0;
    virtual void StopSequence() = 0;
};

class Sequence : public eng::Component, public ISequence {
public:
    // The flag is set before OnSequenceStarted runs and cleared before OnSequenceEnded runs.
    void StartSequence() override;
    void StopSequence() override;
    bool IsSequenceStarted() const { return isSequenceStarted; }

    eng::Action OnSequenceStarted;
    eng::Action OnSequenceEnded;

    static void Describe(eng::TypeBuilder<Sequence>& t);

private:
    bool isSequenceStarted = false;
};

}  // namespace Brantik
