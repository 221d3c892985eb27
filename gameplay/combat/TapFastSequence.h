#pragma once
// The opening of the level: the player taps as fast as possible to fill a gauge whose value is the
// run-up speed. No time limit; the start line ends it.

#include <string>

#include "kit/Sequence.h"

namespace eng {
class Object;
}

namespace Tarvo {

// The in-game display's gauge of this sequence. The display's TapFastSequenceUI implements it and
// registers itself with TapFastSequence::SetUIInstance on creation (and clears it when destroyed).
class ITapFastSequenceUI {
public:
    virtual ~ITapFastSequenceUI() = default;
    virtual void StartSequence() = 0;
    virtual void StopSequence() = 0;
    // 0..1, the fill of the gauge image.
    virtual void SetFillAmount(float amount) = 0;
};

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

    // Puts the gauge at a value (clamped to 0..1): debug aids and tests.
    void SetCurrentTapPercent(float p) { currentTapPercent = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p); }

    static ITapFastSequenceUI* UIInstance() { return uiInstance; }
    static void SetUIInstance(ITapFastSequenceUI* ui) { uiInstance = ui; }

    static void Describe(eng::TypeBuilder<TapFastSequence>& t);

    eng::Object* vCamTapFast = nullptr;
    // The camera lives in the level: looked up by this well-known name when not set.
    std::string vCamTapFastName;
    float tapBonusPercent = 0.1f;
    float decceleration = 0.3f;
    float deccelerationMajoration = 0.6f;

private:
    float currentTapPercent = 0.0f;
    // Taken from the display's instance when the sequence starts; may stay null.
    ITapFastSequenceUI* tapSequenceUI = nullptr;
    static inline TapFastSequence* instance = nullptr;
    static inline ITapFastSequenceUI* uiInstance = nullptr;
};

}  // namespace Tarvo
