#pragma once
// A half line: the main camera's rays through screen points, and what ray casts take.

#include "platform/core/Math.h"

namespace eng {

struct Ray {
    Vec3 origin{};
    Vec3 direction{0, 0, 1};  // unit length

    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
