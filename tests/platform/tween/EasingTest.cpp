/*
 * Holds the easing curves to a table of values worked out from their formulas, then checks the
 * extra parameters of the back and elastic curves and the conversion between curve types and
 * names. One test runs through the whole table and samples each curve at three inner times, at
 * both ends and beyond them. The walks over the curves take InOutBounce as the last enumerator and
 * count from 0, so a curve placed after it would escape them.
 */
#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::Ease;
using eng::EaseType;

struct EaseCase {
    EaseType type;
    float at[3];  // expected at t = 0.25, 0.5, 0.75
};

// Worked out from the closed forms (b = 0, c = 1, d = 1), overshoot 1.70158, elastic amplitude 1 with
// period 0.3 (In, Out) and 0.45 (InOut).
const std::vector<EaseCase> kCases = {
    {EaseType::Linear, {0.25f, 0.5f, 0.75f}},
    {EaseType::InSine, {0.07612047f, 0.2928932f, 0.6173166f}},
    {EaseType::OutSine, {0.3826834f, 0.7071068f, 0.9238795f}},
    {EaseType::InOutSine, {0.1464466f, 0.5f, 0.8535534f}},
    {EaseType::InQuad, {0.0625f, 0.25f, 0.5625f}},
    {EaseType::OutQuad, {0.4375f, 0.75f, 0.9375f}},
    {EaseType::InOutQuad, {0.125f, 0.5f, 0.875f}},
    {EaseType::InCubic, {0.015625f, 0.125f, 0.421875f}},
    {EaseType::OutCubic, {0.578125f, 0.875f, 0.984375f}},
    {EaseType::InOutCubic, {0.0625f, 0.5f, 0.9375f}},
    {EaseType::InQuart, {0.00390625f, 0.0625f, 0.3164062f}},
    {EaseType::OutQuart, {0.6835938f, 0.9375f, 0.9960938f}},
    {EaseType::InOutQuart, {0.03125f, 0.5f, 0.96875f}},
    {EaseType::InQuint, {0.0009765625f, 0.03125f, 0.2373047f}},
    {EaseType::OutQuint, {0.7626953f, 0.96875f, 0.9990234f}},
    {EaseType::InOutQuint, {0.015625f, 0.5f, 0.984375f}},
    {EaseType::InExpo, {0.005524272f, 0.03125f, 0.1767767f}},
    {EaseType::OutExpo, {0.8232233f, 0.96875f, 0.9944757f}},
    {EaseType::InOutExpo, {0.015625f, 0.5f, 0.984375f}},
    {EaseType::InCirc, {0.03175416f, 0.1339746f, 0.3385622f}},
    {EaseType::OutCirc, {0.6614378f, 0.8660254f, 0.9682458f}},
    {EaseType::InOutCirc, {0.0669873f, 0.5f, 0.9330127f}},
    {EaseType::InBack, {-0.06413656f, -0.0876975f, 0.1825903f}},
    {EaseType::OutBack, {0.8174097f, 1.087697f, 1.064137f}},
    {EaseType::InOutBack, {-0.09968184f, 0.5f, 1.099682f}},
    {EaseType::InElastic, {-0.005524272f, -0.015625f, 0.08838835f}},
    {EaseType::OutElastic, {0.9116117f, 1.015625f, 1.005524f}},
    {EaseType::InOutElastic, {0.01196944f, 0.5f, 0.9880306f}},
    {EaseType::InBounce, {0.02734375f, 0.234375f, 0.5273438f}},
    {EaseType::OutBounce, {0.4726562f, 0.765625f, 0.9726562f}},
    {EaseType::InOutBounce, {0.1171875f, 0.5f, 0.8828125f}},
};

TEST(Easing, MatchesClosedFormsAndEndsExactly) {
    // A row is needed for every enumerator up to InOutBounce, whose value plus one is taken as the
    // number of curves. The assertion ends the test before the loop if a curve was added without
    // its row.
    ASSERT_EQ(kCases.size(), static_cast<size_t>(EaseType::InOutBounce) + 1) << "a curve is missing";
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(std::string(eng::EaseTypeName(c.type)));
        // The ends are compared exactly, unlike the inner times: a tween must land on its end
        // value with no rounding left over, while the table holds rounded decimals.
        EXPECT_EQ(Ease(c.type, 0.0f), 0.0f);
        EXPECT_NEAR(Ease(c.type, 0.25f), c.at[0], 1e-5f);
        EXPECT_NEAR(Ease(c.type, 0.5f), c.at[1], 1e-5f);
        EXPECT_NEAR(Ease(c.type, 0.75f), c.at[2], 1e-5f);
        EXPECT_EQ(Ease(c.type, 1.0f), 1.0f);
        // Times outside 0..1 hold the ends.
        EXPECT_EQ(Ease(c.type, -0.5f), 0.0f);
        EXPECT_EQ(Ease(c.type, 1.5f), 1.0f);
    }
}

TEST(Easing, OvershootShapesBackCurves) {
    // No overshoot: InBack is the cubic.
    EXPECT_NEAR(Ease(EaseType::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);
    // Overshoot 6: (u^2)((s + 1)u + s) + 1 at u = -0.5 is 0.25 * 2.5 + 1.
    EXPECT_NEAR(Ease(EaseType::OutBack, 0.5f, 6.0f), 1.625f, 1e-5f);
    // The default overshoot gives 1.087697 here, as in the table, against 1.625 for an overshoot
    // of 6.
    EXPECT_GT(Ease(EaseType::OutBack, 0.5f, 6.0f), Ease(EaseType::OutBack, 0.5f));
}

// asin(1 / 2) is pi / 6, so the phase is 0.5 / 12. The sine is then taken at 5pi / 6, which gives
// 0.5, and 0.1767767 * 2 * 0.5 + 1 is the expected number.
TEST(Easing, ElasticAmplitudeAndPeriod) {
    eng::EaseShape shape;
    shape.amplitude = 2.0f;
    shape.period = 0.5f;
    // Phase p / 2pi * asin(1 / a) = 1 / 24: 2^-2.5 * 2 * sin((0.25 - 1/24) * 4pi) + 1.
    EXPECT_NEAR(Ease(EaseType::OutElastic, 0.25f, shape), 1.1767767f, 1e-5f);
    // An amplitude below 1 acts as 1.
    shape.amplitude = 0.2f;
    // A period of 0 selects the curve's own default, so both fields fall back here and the result
    // must equal the call without a shape.
    shape.period = 0.0f;
    EXPECT_FLOAT_EQ(Ease(EaseType::OutElastic, 0.25f, shape), Ease(EaseType::OutElastic, 0.25f));
}

TEST(Easing, NamesRoundTrip) {
    for (int i = 0; i <= static_cast<int>(EaseType::InOutBounce); ++i) {
        auto type = static_cast<EaseType>(i);
        // The lookup returns an optional. An empty one compares unequal to any type, so a name
        // that is not found fails here too.
        EXPECT_EQ(eng::EaseTypeFromName(eng::EaseTypeName(type)), type) << i;
    }
    EXPECT_EQ(eng::EaseTypeFromName("InCirc"), EaseType::InCirc);
    EXPECT_FALSE(eng::EaseTypeFromName("in-circ").has_value());
}

}  // namespace
