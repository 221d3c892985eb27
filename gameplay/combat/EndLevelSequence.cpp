#include "gameplay/combat/EndLevelSequence.h"

#include "gameplay/combat/Trigger.h"
#include "gameplay/level/LevelLayout.h"
#include "gameplay/player/Character_EndLevelSequence.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo {

void EndLevelSequence::Describe(eng::TypeBuilder<EndLevelSequence>& t) {
    t.Base<Brantik::Sequence>()
        .Field("endLevelCharaAbility", &EndLevelSequence::endLevelCharaAbility)
        .Required()
        .Field("vCamEnd", &EndLevelSequence::vCamEnd)
        .Required()
        .Field("vCamChairRiding", &EndLevelSequence::vCamChairRiding)
        .Required()
        .Field("secretaryOffsetZ", &EndLevelSequence::secretaryOffsetZ);
}

void EndLevelSequence::OnFirstFrame() {
    LevelEnd* end = LevelEnd::Instance();
    if (!end) {
        eng::Log::Warning("level", "no level end in the level: the ride never finishes");
        return;
    }
    endLevelTrigger = end->EndLevelTrigger();
    endSecretary = end->EndSecretary();
    endBox = end->EndBox();
    endLevelTrigger->OnEnter.Add(this, &EndLevelSequence::Trigger_OnEnter);
}

void EndLevelSequence::OnDestroy() {
    // None without a level end, or destroyed before the first frame.
    if (endLevelTrigger) endLevelTrigger->OnEnter.Remove(this, &EndLevelSequence::Trigger_OnEnter);
    endLevelTrigger = nullptr;
}

void EndLevelSequence::Init(float speed) {
    if (!endSecretary) return;  // no level end, warned on the first frame
    float salto = endLevelCharaAbility->SaltoAnimDuration();
    // The drop slides the ride's speed down to zero over the salto: half of speed x duration.
    endSecretary->GetObject().SetPosition(endBox->Position() +
                                          eng::Vec3::Forward() * (speed * 0.5f * salto + secretaryOffsetZ));
}

void EndLevelSequence::Trigger_OnEnter(eng::Collider&) {
    StartSequence();
}

void EndLevelSequence::StartSequence() {
    Sequence::StartSequence();
    endLevelCharaAbility->StartBehaviour();
    vCamChairRiding->SetActive(false);
    vCamEnd->SetActive(true);
}

}  // namespace Tarvo
