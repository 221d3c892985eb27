#pragma once

#include "platform/core/TypeBuilderFwd.h"
// Names of the characters' animation parameters: each is addressed by its enumerator's name.

namespace Tarvo {

struct CharacterAnimParams {
    enum class FloatParams { NormalizedSpeed };
    enum class TriggerParams {
        Death,
        Fire,
        ToChairTransition,
        DropFromChair,
        FlipChairRotation,
        StartWalking,
        Dance
    };
    enum class BoolParams { IdleStart, FireIdle, FireAimIdle, LookingLeft };
    enum class IntParams { Position };

    static const char* Name(FloatParams p);
    static const char* Name(TriggerParams p);
    static const char* Name(BoolParams p);
    static const char* Name(IntParams p);
};

}  // namespace Tarvo
