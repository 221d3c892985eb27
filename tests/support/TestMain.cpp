// The main of every test executable: registers the content types of the highest layer the executable
// links (CMake's tarvo_test says which), as the game's own main does, then runs the tests.

#include <gtest/gtest.h>

#if defined(TARVO_TEST_TYPES_FLOW)
#include "flow/RegisterTypes.h"
#elif defined(TARVO_TEST_TYPES_KIT)
#include "kit/RegisterTypes.h"
#elif defined(TARVO_TEST_TYPES_PLATFORM)
#include "platform/RegisterTypes.h"
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#if defined(TARVO_TEST_TYPES_FLOW)
    Tarvo::flow::RegisterTypes();
#elif defined(TARVO_TEST_TYPES_KIT)
    Brantik::RegisterTypes();
#elif defined(TARVO_TEST_TYPES_PLATFORM)
    eng::RegisterTypes();
#endif
    return RUN_ALL_TESTS();
}
