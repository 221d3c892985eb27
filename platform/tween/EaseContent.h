#pragma once
// Easings by name in content ("ease": "OutBack"); the same names as EaseTypeName.

#include "platform/core/TypeBuilderFwd.h"
#include "platform/tween/Easing.h"

namespace eng {

template <>
struct EnumNames<EaseType> {
    static constexpr const char* names[] = {
        "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
        "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
        "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
        "InBounce",  "OutBounce",  "InOutBounce",
    };
};

}  // namespace eng
