#pragma once
// The run-up's prompt on the in-game display: a pulsing hand and a gauge whose fill is the tap-fast
// sequence's value. It lives outside the display's panel, so that it exists (and is registered with
// the sequence) before the display is first shown. The display's Intro shows it; the sequence's
// stop fades it away.

#include "gameplay/combat/TapFastSequence.h"
#include "kit/Sequence.h"
#include "platform/core/WorldInstance.h"

namespace eng {
class CanvasGroup;
class Image;
class Object;
}  // namespace eng

namespace Brantik {

class TapFastSequenceUI : public Sequence, public Tarvo::ITapFastSequenceUI {
public:
    static TapFastSequenceUI* Instance() { return eng::WorldInstance<TapFastSequenceUI>::Get(); }
    static void Describe(eng::TypeBuilder<TapFastSequenceUI>& t);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    void StartSequence() override;
    // Fades the hand and the gauge out (0.3 s, game time), then hides the prompt.
    void StopSequence() override;
    // Wired to the in-game display's appearance: pops the hand and the gauge in; the hand pulses.
    void OnHUDStartDisplay();
    // 0..1.
    void UpdateUI(float percent);
    void SetFillAmount(float amount) override { UpdateUI(amount); }

    eng::Object* tapFastContainer = nullptr;
    eng::CanvasGroup* groupHand = nullptr;
    eng::CanvasGroup* groupGauge = nullptr;
    eng::Image* img_hand = nullptr;
    eng::Image* img_filled = nullptr;

private:
    void HidePrompt();

    // Once the run-up is over, a late display must not bring back a prompt that nothing hides.
    bool stopped = false;
};

}  // namespace Brantik
