#include <gtest/gtest.h>

#include "platform/core/Object.h"

namespace {
TEST(Smoke, Builds) {
    eng::World world;
    eng::Object& o = world.CreateObject("a");
    EXPECT_EQ(o.Name(), "a");
}
}  // namespace
