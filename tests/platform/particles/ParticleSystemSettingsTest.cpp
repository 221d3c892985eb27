/*
 * Feeds JSON to ReadParticleSystemSettings and checks two results together: the settings that come
 * back and the warnings a LogCapture gathers meanwhile. One test reads a well-formed document and
 * expects no warning at all. The other walks a table of broken documents, where one mistake must
 * give exactly one warning and leave a usable value in the settings. The capture has to be alive
 * before the reader runs, since the warnings are raised during the read.
 */
#include "platform/particles/ParticleSystemSettings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace eng {
namespace {

TEST(ParticleSettingsReader, ReadsEveryField) {
    // Mixes the accepted spellings: startSpeed is a bare number while startLifetime is a min/max
    // object, and the two ends of startColor have three and four components.
    auto json = nlohmann::json::parse(R"({
        "duration": 2, "looping": false, "playOnAwake": false,
        "startLifetime": {"min": 0.5, "max": 1.5}, "startSpeed": 3, "startSize": 0.2,
        "startColor": {"min": [1, 0, 0], "max": [1, 1, 0, 0.5]},
        "gravityModifier": 0.5, "simulationSpace": "world",
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 30}, {"time": 0.5, "count": 5}]},
        "shape": {"type": "box", "size": [1, 2, 3]},
        "colorOverLifetime": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}],
        "sizeOverLifetime": [{"time": 0, "value": 1}, {"time": 1, "value": 0}],
        "maxParticles": 40, "seed": 9
    })");
    LogCapture log;
    ParticleSystemSettings s = ReadParticleSystemSettings(json, "fx.json");
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(s.duration, 2);
    EXPECT_FALSE(s.looping);
    EXPECT_FALSE(s.playOnAwake);
    EXPECT_EQ(s.startLifetime.min, 0.5f);
    EXPECT_EQ(s.startLifetime.max, 1.5f);
    EXPECT_TRUE(s.startSpeed.IsConstant());
    EXPECT_EQ(s.startColor.max, Color(1, 1, 0, 0.5f));
    EXPECT_EQ(s.simulationSpace, SimulationSpace::World);
    // Has to be an ASSERT, because the next check indexes bursts[1].
    ASSERT_EQ(s.bursts.size(), 2u);
    EXPECT_EQ(s.bursts[1].count, 5);
    EXPECT_EQ(s.shape.type, ShapeType::Box);
    EXPECT_EQ(s.shape.boxSize, Vec3(1, 2, 3));
    EXPECT_EQ(s.colorOverLifetime.size(), 2u);
    // Keys run from value 1 at time 0 to value 0 at time 1, so linear interpolation at 0.25 gives
    // 0.75, which a float holds exactly.
    EXPECT_EQ(Evaluate(s.sizeOverLifetime, 0.25f), 0.75f);
    EXPECT_EQ(s.maxParticles, 40);
    EXPECT_EQ(s.seed, 9u);
}

TEST(ParticleSettingsReader, BadFieldsWarnWithThePathAndKeepASafeValue) {
    struct Case {
        const char* json;
        const char* warning;  // part of the one expected warning
        // A plain function pointer, so the lambdas in the table must not capture anything.
        bool (*kept)(const ParticleSystemSettings&);
    };
    // The rows show three ways to recover. A value of the wrong kind leaves the default, such as 5
    // for startLifetime.max or 1000 for maxParticles. A number out of range is clamped: size -1
    // becomes 0 while max stays 2, and angle 120 becomes 90. A bad list entry is dropped, so the
    // key at 0.5 after the one at 1 leaves a single key.
    const Case cases[] = {
        {R"({"startLifetime": "long"})", "fx.json: /startLifetime: expected a number",
         [](const ParticleSystemSettings& s) { return s.startLifetime.max == 5; }},
        {R"({"startSize": {"min": -1, "max": 2}})", "/startSize: must not be negative",
         [](const ParticleSystemSettings& s) { return s.startSize.min == 0 && s.startSize.max == 2; }},
        {R"({"maxParticles": 0})", "/maxParticles: expected a whole number",
         [](const ParticleSystemSettings& s) { return s.maxParticles == 1000; }},
        {R"({"shape": {"type": "torus"}})", "/shape/type: expected point, sphere, cone or box",
         [](const ParticleSystemSettings& s) { return s.shape.type == ShapeType::Cone; }},
        {R"({"shape": {"type": "cone", "angle": 120}})", "/shape/angle: expected 0..90",
         [](const ParticleSystemSettings& s) { return s.shape.angle == 90; }},
        {R"({"emission": {"bursts": [{"time": 0, "count": 2.5}]}})", "/emission/bursts/0/count",
         [](const ParticleSystemSettings& s) { return s.bursts.empty(); }},
        {R"({"sizeOverLifetime": [{"time": 1, "value": 1}, {"time": 0.5, "value": 0}]})",
         "/sizeOverLifetime/1/time: expected ascending",
         [](const ParticleSystemSettings& s) { return s.sizeOverLifetime.size() == 1; }},
        {R"({"startColor": [1, 0]})", "/startColor: expected a colour",
         [](const ParticleSystemSettings& s) { return s.startColor.min == Color::White(); }},
        {R"({"simulationSpace": "galaxy"})", "/simulationSpace: expected \"local\" or \"world\"",
         [](const ParticleSystemSettings& s) { return s.simulationSpace == SimulationSpace::Local; }},
        {R"({"startLifeTime": 2})", "/startLifeTime: unknown field",
         [](const ParticleSystemSettings& s) { return s.startLifetime.max == 5; }},
        {R"([1, 2])", "expected an object", [](const ParticleSystemSettings&) { return true; }},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row keeps one row's warnings out of the next row's count.
        LogCapture log;
        ParticleSystemSettings s = ReadParticleSystemSettings(nlohmann::json::parse(c.json), "fx.json");
        auto warnings = log.Warnings();
        // Guards warnings[0] below; a failure here ends the whole test, so later rows do not run.
        ASSERT_EQ(warnings.size(), 1u) << c.json;
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("fx.json"), std::string::npos) << warnings[0];
        EXPECT_TRUE(c.kept(s)) << c.json;
    }
}

}  // namespace
}  // namespace eng
