/*
 * Registers the authored fields of the level's landmark objects and plays the ending in which the
 * secretary lets go of her jacket. EndLevelManager reaches her through the LevelEnd singleton, and
 * she changes her own animator and jacket. ModulesManager gathers the desk modules under two roots
 * into one list ordered along z.
 */
#include "gameplay/level/LevelLayout.h"

#include <algorithm>

#include "gameplay/combat/Trigger.h"
#include "platform/anim/Animator.h"
#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Tarvo {

void LevelStart::Describe(eng::TypeBuilder<LevelStart>& t) {
    t.Field("_startTrigger", &LevelStart::_startTrigger).Required();
}

void LevelEnd::Describe(eng::TypeBuilder<LevelEnd>& t) {
    t.Field("_endLevelTrigger", &LevelEnd::_endLevelTrigger)
        .Required()
        .Field("_endSecretary", &LevelEnd::_endSecretary)
        .Required()
        .Field("_endBox", &LevelEnd::_endBox)
        .Required();
}

void EndLevelManager::Describe(eng::TypeBuilder<EndLevelManager>& t) {
    t.Method("PlaySecretaryEndAnim", &EndLevelManager::PlaySecretaryEndAnim);
}

void EndLevelManager::PlaySecretaryEndAnim() {
    LevelEnd* end = LevelEnd::Instance();
    ENG_ASSERT(end, "the end-of-level manager sits beside the level end");
    end->EndSecretary()->StopHoldingJacket();
}

void Secretary::Describe(eng::TypeBuilder<Secretary>& t) {
    t.Field("_body", &Secretary::_body)
        .Required()
        .Field("jacket", &Secretary::jacket)
        .Required()
        .Method("StopHoldingJacket", &Secretary::StopHoldingJacket);
}

// Only the first child of the body is searched for an animator. With no child, or before this has
// run, _animator is null and StopHoldingJacket just hides the jacket.
void Secretary::OnFirstFrame() {
    _animator = nullptr;
    if (!_body->Children().empty())
        _animator = _body->Children().front()->GetComponentInChildren<eng::Animator>(true);
}

void Secretary::StopHoldingJacket() {
    if (_animator) _animator->SetBool("IsHolding", false);
    jacket->SetActive(false);
}

void ModulesManager::Describe(eng::TypeBuilder<ModulesManager>& t) {
    t.Field("leftDesks", &ModulesManager::leftDesks)
        .Required()
        .Field("rightDesks", &ModulesManager::rightDesks)
        .Required()
        .Method("FillModuleList", &ModulesManager::FillModuleList);
}

void ModulesManager::FillModuleList() {
    std::vector<LDModule*> modules;
    leftDesks->GetComponentsInChildren(modules, true);
    rightDesks->GetComponentsInChildren(modules, true);
    // Left modules at z 4 and 8 with a right one at z 4 come out as left 4, right 4, left 8; an
    // unstable sort could swap the first two.
    std::stable_sort(modules.begin(), modules.end(), [](LDModule* a, LDModule* b) {
        return a->GetObject().Position().z < b->GetObject().Position().z;
    });
    // Replaces the old list, so a repeated call does not pile up duplicates.
    allModules = std::move(modules);
}

}  // namespace Tarvo
