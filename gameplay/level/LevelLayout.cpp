#include "gameplay/level/LevelLayout.h"

#include <algorithm>

#include "gameplay/combat/Trigger.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo {

void LevelStart::Describe(eng::TypeBuilder<LevelStart>& t) {
    t.Field("_startTrigger", &LevelStart::_startTrigger);
}

void LevelEnd::Describe(eng::TypeBuilder<LevelEnd>& t) {
    t.Field("_endLevelTrigger", &LevelEnd::_endLevelTrigger)
        .Field("_endSecretary", &LevelEnd::_endSecretary)
        .Field("_endBox", &LevelEnd::_endBox);
}

void EndLevelManager::Describe(eng::TypeBuilder<EndLevelManager>& t) {
    t.Method("PlaySecretaryEndAnim", &EndLevelManager::PlaySecretaryEndAnim);
}

void EndLevelManager::PlaySecretaryEndAnim() {
    if (LevelEnd* end = LevelEnd::Instance(); end && end->EndSecretary())
        end->EndSecretary()->StopHoldingJacket();
}

void Secretary::Describe(eng::TypeBuilder<Secretary>& t) {
    t.Field("_body", &Secretary::_body)
        .Field("jacket", &Secretary::jacket)
        .Method("StopHoldingJacket", &Secretary::StopHoldingJacket);
}

void Secretary::OnFirstFrame() {
    _animator = nullptr;
    if (_body && !_body->Children().empty())
        _animator = _body->Children().front()->GetComponentInChildren<eng::Animator>(true);
}

void Secretary::StopHoldingJacket() {
    if (_animator) _animator->SetBool("IsHolding", false);
    if (jacket) jacket->SetActive(false);
}

void ModulesManager::Describe(eng::TypeBuilder<ModulesManager>& t) {
    t.Field("leftDesks", &ModulesManager::leftDesks)
        .Field("rightDesks", &ModulesManager::rightDesks)
        .Method("FillModuleList", &ModulesManager::FillModuleList);
}

void ModulesManager::FillModuleList() {
    if (!leftDesks || !rightDesks) return;
    std::vector<LDModule*> modules;
    leftDesks->GetComponentsInChildren(modules, true);
    rightDesks->GetComponentsInChildren(modules, true);
    std::stable_sort(modules.begin(), modules.end(), [](LDModule* a, LDModule* b) {
        return a->GetObject().Position().z < b->GetObject().Position().z;
    });
    allModules = std::move(modules);
}

}  // namespace Tarvo
