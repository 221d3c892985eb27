#pragma once
// The opening of the level: the player taps as fast as possible to fill a gauge whose value is the
// run-up speed. No time limit; the start line ends it.

#include "framework/Sequence.h"

namespace eng {
class Object;
}

namespace Tarvo {

class TapFastSequence : public Brantik::Sequence {
public:
    static TapFastSequence* Instance() { return instance; }

    void StartSequence() override;
    void StopSequence() override;
    void OnCreate() override { instance = this; }
    void OnUpdate() override;
    void OnDestroy() override;

    // 0..1.
    float CurrentTapPercent() const { return currentTapPercent; }

    static void Describe(eng::TypeBuilder<TapFastSequence>& t) {
        t.Base<Brantik::Sequence>()
            .Field("vCamTapFast", &TapFastSequence::vCamTapFast)
            .Field("tapBonusPercent", &TapFastSequence::tapBonusPercent)
            .Field("decceleration", &TapFastSequence::decceleration)
            .Field("deccelerationMajoration", &TapFastSequence::deccelerationMajoration);
    }

    eng::Object* vCamTapFast = nullptr;
    float tapBonusPercent = 0.1f;
    float decceleration = 0.3f;
    float deccelerationMajoration = 0.6f;

private:
    float currentTapPercent = 0.0f;
    static inline TapFastSequence* instance = nullptr;
};

}  // namespace Tarvo
