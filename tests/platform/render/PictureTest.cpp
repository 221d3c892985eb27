/*
 * Checks that picture names and enum values map to each other both ways, that unknown names yield
 * no picture, and that weapon numbers outside the range still give one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/render/Picture.h"

namespace eng {
namespace {

TEST(Pictures, EveryPictureHasAUniqueNameThatFindsIt) {
    std::set<std::string> seen;
    // The loop relies on the enum running from 0 up to Count without gaps, so a newly added
    // picture is checked without touching this test.
    for (int i = 0; i < static_cast<int>(Picture::Count); ++i) {
        auto picture = static_cast<Picture>(i);
        std::string_view name = Pictures::Name(picture);
        ASSERT_FALSE(name.empty()) << "picture " << i;
        EXPECT_TRUE(seen.insert(std::string(name)).second) << name;
        EXPECT_EQ(Pictures::Find(name), picture) << name;
    }
}

TEST(Pictures, ContentNames) {
    struct Case {
        std::string_view name;
        std::optional<Picture> want;
    };
    const Case cases[] = {
        {"icon:coin", Picture::Coin},
        {"face:victory", Picture::FaceVictory},
        {"face:hurt", Picture::FaceHurt},
        {"weapon:3", Picture::Weapon3},
        {"icon:alert", Picture::Alert},
        {"none", Picture::White},
        {"", Picture::White},
        {"icon:Coin", std::nullopt},
        {"weapon:4", std::nullopt},
        {"face:", std::nullopt},
    };
    // Comparing optionals keeps two outcomes apart: "none" is a known name for White, while
    // "weapon:4" finds nothing at all.
    for (const Case& c : cases) EXPECT_EQ(Pictures::Find(c.name), c.want) << c.name;
}

// Out of range goes to the nearest end: -1 gives 0 and 9 gives 3. Count itself is no picture and
// has an empty name.
TEST(Pictures, WeaponIndexIsClamped) {
    EXPECT_EQ(Pictures::Weapon(0), Picture::Weapon0);
    EXPECT_EQ(Pictures::Weapon(2), Picture::Weapon2);
    EXPECT_EQ(Pictures::Weapon(-1), Picture::Weapon0);
    EXPECT_EQ(Pictures::Weapon(9), Picture::Weapon3);
    EXPECT_TRUE(Pictures::Name(Picture::Count).empty());
}

}  // namespace
}  // namespace eng
