#pragma once
// --check-content rules for where an enemy goes once it notices the ride: its run, dive or chair ride
// ends, and its path, lie near it. A point written in the floor's coordinates inside a group (whose
// children are in the group's own) sends the enemy tens of metres down the floor in half a second.

namespace Tarvo {

void AddEnemyReachRules();

}  // namespace Tarvo
