// Registration is explicit and may run more than once (each layer's RegisterTypes calls the ones
// below it); a name clash is a programmer error that keeps the first registration and says so.

#include <gtest/gtest.h>

#include "platform/RegisterTypes.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace {

struct First : eng::Component {
    static void Describe(eng::TypeBuilder<First>&) {}
};
struct Second : eng::Component {
    static void Describe(eng::TypeBuilder<Second>&) {}
};

TEST(TypeRegistry, RegisteringEverythingAgainChangesNothing) {
    eng::RegisterTypes();
    const auto types = eng::TypeRegistry::All();
    const size_t rules = eng::ContentCheck::Rules().size();
    eng::LogCapture log;
    eng::RegisterTypes();
    EXPECT_EQ(eng::TypeRegistry::All(), types);
    EXPECT_EQ(eng::ContentCheck::Rules().size(), rules);
    EXPECT_TRUE(log.Warnings().empty());
    ASSERT_NE(eng::TypeRegistry::Find("BoxCollider"), nullptr);
}

TEST(TypeRegistry, AClashKeepsTheFirstRegistrationAndWarns) {
    ASSERT_TRUE(eng::TypeRegistry::RegisterComponent<First>("TypeRegistryTestFirst"));
    eng::LogCapture log;
    EXPECT_FALSE(eng::TypeRegistry::RegisterComponent<Second>("TypeRegistryTestFirst"));
    EXPECT_TRUE(log.HasWarningContaining("\"TypeRegistryTestFirst\" is registered already"));
    EXPECT_EQ(eng::TypeRegistry::Find("TypeRegistryTestFirst"), &eng::DescOf<First>());

    EXPECT_FALSE(eng::TypeRegistry::RegisterComponent<First>("TypeRegistryTestOtherName"));
    EXPECT_TRUE(log.HasWarningContaining("its second name \"TypeRegistryTestOtherName\" is ignored"));
    EXPECT_EQ(eng::TypeRegistry::Find("TypeRegistryTestOtherName"), nullptr);
    EXPECT_EQ(eng::DescOf<First>().name, "TypeRegistryTestFirst");
}

}  // namespace
