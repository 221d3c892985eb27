// Texts that shrink to fit their box, measured with the UI font, and the letterboxed game width.

#include <gtest/gtest.h>

#include "platform/canvas/Graphic.h"
#include "platform/canvas/TextMetrics.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

namespace eng {
namespace {

TEST(TextMetrics, WidthGrowsWithTheTextAndScalesWithTheSize) {
    TextExtent one = TextMetrics::Measure("TOO SLOW", 100);
    TextExtent two = TextMetrics::Measure("TOO SLOWTOO SLOW", 100);
    EXPECT_GT(one.width, 300);
    EXPECT_NEAR(two.width, 2 * one.width, 1e-3f);
    EXPECT_NEAR(TextMetrics::Measure("TOO SLOW", 50).width, one.width / 2, 1e-3f);
    EXPECT_GT(one.height, 90);
    EXPECT_LT(TextMetrics::Measure("iii", 100).width, TextMetrics::Measure("WWW", 100).width)
        << (TextMetrics::HasFont() ? "the font's own advances" : "an estimate without a font");
    EXPECT_EQ(TextMetrics::Measure("", 100).width, 0);
    // Malformed UTF-8 still measures, one character a byte.
    EXPECT_GT(TextMetrics::Measure("\xff\xfe", 100).width, 0);
}

TEST(TextFit, ALongTextShrinksToItsBoxButNotBelowTheMinimum) {
    World world;
    Text& text = *world.CreateObject("label").AddComponent<Text>();
    text.fontSize = 100;
    float wide = TextMetrics::Measure("NEW WEAPON!", 100).width;
    struct Case {
        bool bestFit;
        float boxWidth, minSize, expected;
    } cases[] = {
        {false, wide / 2, 1, 100},   // no best fit: as authored
        {true, wide * 2, 1, 100},    // room to spare: never grows
        {true, wide / 2, 1, 50},     // half the room: half the size
        {true, wide / 4, 40, 40},    // no smaller than the minimum
        {true, wide / 2, 200, 100},  // a minimum above the size is the size
    };
    for (const Case& c : cases) {
        text.bestFit = c.bestFit;
        text.minFontSize = c.minSize;
        EXPECT_NEAR(text.FittedFontSize("NEW WEAPON!", {c.boxWidth, 1000}), c.expected, 0.01f)
            << c.bestFit << " " << c.boxWidth;
    }
    text.bestFit = true;
    text.minFontSize = 1;
    float lineHeight = TextMetrics::Measure("A", 100).height;
    EXPECT_NEAR(text.FittedFontSize("A", {1000, lineHeight / 2}), 50, 0.01f) << "a low box shrinks it too";
}

TEST(Letterbox, AWindowWiderThanNineBySixteenKeepsAPortraitMiddle) {
    struct Case {
        int width, height, game;
    } cases[] = {{540, 960, 540}, {1080, 1920, 1080}, {720, 1600, 720}, {1024, 768, 432}, {1920, 1080, 608}};
    for (const Case& c : cases) EXPECT_EQ(Screen::GameWidthFor(c.width, c.height), c.game) << c.width;
}

}  // namespace
}  // namespace eng
