/*
 * Turns an animation parameter's enumerator into the string the animator knows it by. An
 * enumerator's value is the index into its table, so a table must keep the order of its enum.
 */
#include "gameplay/characters/CharacterAnimParams.h"

namespace Tarvo {

namespace {
constexpr const char* kFloats[] = {"NormalizedSpeed"};
// LookingLeft in the next table, for example, has the value 3 and so reads the fourth string;
// inserting an enumerator without its string shifts the later names.
constexpr const char* kTriggers[] = {
    "Death", "Fire", "ToChairTransition", "DropFromChair", "FlipChairRotation", "StartWalking", "Dance"};
constexpr const char* kBools[] = {"IdleStart", "FireIdle", "FireAimIdle", "LookingLeft"};
constexpr const char* kInts[] = {"Position"};
}  // namespace

const char* CharacterAnimParams::Name(FloatParams p) {
    return kFloats[static_cast<int>(p)];
}
const char* CharacterAnimParams::Name(TriggerParams p) {
    return kTriggers[static_cast<int>(p)];
}
const char* CharacterAnimParams::Name(BoolParams p) {
    return kBools[static_cast<int>(p)];
}
const char* CharacterAnimParams::Name(IntParams p) {
    return kInts[static_cast<int>(p)];
}

}  // namespace Tarvo
