// The built-in player's skill and the options of a balance run, as the command line reads them.

#include "app/AutoPlayerSkill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace Tarvo {
namespace {

// Feeds argument lists to ParseCommandLine and checks the skill level it returns or the exact
// error it writes, then checks the scale behind that level through AutoPlayerSkill::At. Names and
// numbers share one range from 0 to 1, and leaving the option out must stay distinguishable from
// level 0. The error table also covers --seed and --floor.
TEST(AutoPlayerSkillTest, NamesAndNumbersReadAsPointsFromNoviceToExpert) {
    struct Case {
        std::string text;
        float level;
    };
    for (const Case& c : std::vector<Case>{{"novice", 0.0f},
                                           {"average", 0.5f},
                                           {"expert", 1.0f},
                                           {"0", 0.0f},
                                           {"0.25", 0.25f},
                                           {"1", 1.0f}}) {
        std::string error;
        auto options = ParseCommandLine({"--autoplay", "--autoplay-skill", c.text}, error);
        ASSERT_TRUE(options) << c.text << ": " << error;
        // Checks that a level is set before reading it: "novice" and "0" both give 0.0, which must
        // not pass for no skill at all.
        ASSERT_TRUE(options->autoplaySkill) << c.text;
        EXPECT_FLOAT_EQ(*options->autoplaySkill, c.level) << c.text;
    }
    std::string error;
    auto plain = ParseCommandLine({"--autoplay"}, error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->autoplaySkill) << "no skill keeps the fixed pace";
    EXPECT_FALSE(plain->seed);
}

TEST(AutoPlayerSkillTest, AWrongValueIsAnErrorNamingIt) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::string skillWanted =
        "--autoplay-skill: expected novice, average, expert or a number from 0 to 1, found ";
    // Beside plain range errors, "nan" is here because it compares false with both bounds, "0.5x"
    // because a number parser may stop after 0.5, and "Expert" because names are matched by case.
    // 4294967296 is 2^32, one past the largest seed.
    const std::vector<Case> cases = {
        {{"--autoplay", "--autoplay-skill", "1.5"}, skillWanted + "\"1.5\""},
        {{"--autoplay", "--autoplay-skill", "-0.1"}, skillWanted + "\"-0.1\""},
        {{"--autoplay", "--autoplay-skill", "nan"}, skillWanted + "\"nan\""},
        {{"--autoplay", "--autoplay-skill", "Expert"}, skillWanted + "\"Expert\""},
        {{"--autoplay", "--autoplay-skill", "0.5x"}, skillWanted + "\"0.5x\""},
        {{"--autoplay", "--autoplay-skill", ""}, skillWanted + "\"\""},
        {{"--autoplay", "--autoplay-skill"}, "--autoplay-skill needs a skill"},
        {{"--autoplay-skill", "expert"}, "--autoplay-skill is the built-in player's: it needs --autoplay"},
        {{"--seed", "-1"}, "--seed: expected a whole number from 0 to 4294967295, found \"-1\""},
        {{"--seed", "4294967296"},
         "--seed: expected a whole number from 0 to 4294967295, found \"4294967296\""},
        {{"--floor", "0"}, "--floor: expected a floor number from 1 to 2147483647, found \"0\""},
        {{"--floor", "two"}, "--floor: expected a floor number from 1 to 2147483647, found \"two\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, error)) << c.expected;
        // The whole message is compared, so a change of wording in the parser has to be made here
        // as well.
        EXPECT_EQ(error, c.expected);
    }
}

// A better player taps faster, reacts sooner and aims closer, all the way along the line.
TEST(AutoPlayerSkillTest, EachStepUpTheLineIsABetterPlayer) {
    // Starts at level 0 and compares each level with the one before, so a flat stretch between two
    // neighbouring points fails as well as a reversal.
    AutoPlayerSkill previous = AutoPlayerSkill::At(0.0f);
    for (float level : {0.25f, 0.5f, 0.75f, 1.0f}) {
        AutoPlayerSkill skill = AutoPlayerSkill::At(level);
        EXPECT_GT(skill.tapsPerSecond, previous.tapsPerSecond) << level;
        EXPECT_LT(skill.reactionSeconds, previous.reactionSeconds) << level;
        EXPECT_LT(skill.aimError, previous.aimError) << level;
        previous = skill;
    }
    // Levels outside the range are held at its ends: -3 plays as 0 and 7 plays as 1.
    EXPECT_FLOAT_EQ(AutoPlayerSkill::At(-3.0f).tapsPerSecond, AutoPlayerSkill::At(0.0f).tapsPerSecond);
    EXPECT_FLOAT_EQ(AutoPlayerSkill::At(7.0f).aimError, AutoPlayerSkill::At(1.0f).aimError);
}

}  // namespace
}  // namespace Tarvo
