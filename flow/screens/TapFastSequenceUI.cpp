/*
 * Shows the tap prompt, mirrors the sequence's value in the gauge and takes the prompt away when
 * the run-up stops. OnCreate registers the object with the tap-fast sequence, whose values then
 * arrive through SetFillAmount. OnHUDStartDisplay brings the prompt in, StopSequence fades it out
 * and HidePrompt finishes the job. The stopped flag ties them together: once set, the prompt stays
 * away until StartSequence clears it.
 */
#include "flow/screens/TapFastSequenceUI.h"

#include "kit/ui/UIUtils.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

void TapFastSequenceUI::Describe(eng::TypeBuilder<TapFastSequenceUI>& t) {
    t.Base<Sequence>()
        .Field("tapFastContainer", &TapFastSequenceUI::tapFastContainer)
        .Required()
        .Field("groupHand", &TapFastSequenceUI::groupHand)
        .Required()
        .Field("groupGauge", &TapFastSequenceUI::groupGauge)
        .Required()
        .Field("img_hand", &TapFastSequenceUI::img_hand)
        .Required()
        .Field("img_filled", &TapFastSequenceUI::img_filled)
        .Required()
        .Method("OnHUDStartDisplay", &TapFastSequenceUI::OnHUDStartDisplay);
}

namespace {

// Fades from the group's present alpha, so a stop during the appearance causes no jump. The tween
// belongs to the group's object, which is how OnHUDStartDisplay finds and kills it.
eng::Tween FadeOut(eng::CanvasGroup* group, float duration) {
    return eng::tweens::Float(
        group->GetObject(), [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); },
        0.0f, duration);
}

}  // namespace

void TapFastSequenceUI::OnCreate() {
    eng::WorldInstance<TapFastSequenceUI>::Claim(GetWorld(), this);
    Tarvo::TapFastSequence::SetUIInstance(this);
}

void TapFastSequenceUI::OnDestroy() {
    eng::WorldInstance<TapFastSequenceUI>::Release(GetWorld(), this);
    // Another prompt may have registered by now; only our own registration is cleared.
    if (Tarvo::TapFastSequence::UIInstance() == this) Tarvo::TapFastSequence::SetUIInstance(nullptr);
}

void TapFastSequenceUI::OnFirstFrame() {
    // Empties the gauge, so an authored fill does not show before the first value arrives.
    UpdateUI(0.0f);
}

void TapFastSequenceUI::StartSequence() {
    Sequence::StartSequence();
    stopped = false;
}

void TapFastSequenceUI::UpdateUI(float percent) {
    img_filled->SetFillAmount(percent);
}

void TapFastSequenceUI::OnHUDStartDisplay() {
    if (stopped) return;
    tapFastContainer->SetActive(true);
    // A fade-out still running would hide the prompt again when it ends.
    for (eng::CanvasGroup* group : {groupHand, groupGauge}) eng::tweens::Of(group->GetObject()).Kill();
    UIUtils::DisplayCanvasGroup(groupHand, 1.2f);
    UIUtils::DisplayCanvasGroup(groupGauge, 1.2f);
    UIUtils::BumpImage(img_hand, 0.5f, 0.25f, -1);
}

void TapFastSequenceUI::StopSequence() {
    Sequence::StopSequence();
    stopped = true;
    FadeOut(groupGauge, 0.3f);
    // Both fades last 0.3 s, so one completion callback is enough to hide the container that holds
    // them.
    FadeOut(groupHand, 0.3f).SetLink(this).OnComplete([this] { HidePrompt(); });
}

void TapFastSequenceUI::HidePrompt() {
    // The hand's pulse is endless; hidden, it would only hold a tween slot for good.
    eng::tweens::Of(img_hand->GetObject()).Rewind();
    // Killed only after the rewind: with the tween gone, nothing would bring the hand back from
    // mid-pulse.
    eng::tweens::Of(img_hand->GetObject()).Kill();
    tapFastContainer->SetActive(false);
}

}  // namespace Brantik
