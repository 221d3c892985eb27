#pragma once
// --check-content rules for the weapon progression: the list the save's weapon id counts through.

namespace Tarvo {

void AddCombatContentRules();

}  // namespace Tarvo
