#pragma once
// The authored settings of a particle effect and their reader from content.
// Units: seconds, metres, metres per second, degrees. Defaults are the values an effect gets for a
// field its content leaves out.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

// A value that is either a constant (min == max) or drawn uniformly between min and max per particle.
struct MinMaxFloat {
    float min = 0;
    float max = 0;

    static constexpr MinMaxFloat Constant(float v) { return {v, v}; }
    static constexpr MinMaxFloat Range(float a, float b) { return {a, b}; }
    constexpr bool IsConstant() const { return min == max; }
    // `t` in 0..1, the draw.
    float At(float t) const { return Lerp(min, max, t); }
};

// A colour that is either a constant or a per-particle blend between two colours.
struct MinMaxColor {
    Color min = Color::White();
    Color max = Color::White();

    static constexpr MinMaxColor Constant(Color c) { return {c, c}; }
    Color At(float t) const { return Lerp(min, max, t); }
};

// Keys over a particle's normalised age (0 at birth, 1 at death), linear between keys, held flat
// before the first and after the last. No keys means 1 (white for colours).
struct CurveKey {
    float time = 0;
    float value = 1;
};
struct GradientKey {
    float time = 0;
    Color color = Color::White();
};
float Evaluate(const std::vector<CurveKey>& keys, float t);
Color Evaluate(const std::vector<GradientKey>& keys, float t);

enum class SimulationSpace {
    Local,  // particles move with the emitter
    World,  // particles stay where they were born
};

enum class ShapeType {
    Point,   // from the emitter's origin along its forward axis
    Sphere,  // from inside a ball of `radius`, outward
    Cone,    // from a disc of `radius` across forward, spreading up to `angle` from forward at the rim
    Box,     // from inside a box of `boxSize` centred on the emitter, along forward
};

struct EmitterShape {
    ShapeType type = ShapeType::Cone;
    float radius = 1;            // sphere and cone, metres
    float angle = 25;            // cone half-angle, degrees, 0..90
    Vec3 boxSize = Vec3::One();  // box, metres
};

struct Burst {
    float time = 0;  // seconds since the start of the cycle
    int count = 30;
};

struct ParticleSystemSettings {
    float duration = 5;   // seconds of one emission cycle
    bool looping = true;  // start a new cycle at the end of each
    bool playOnAwake = true;
    bool unscaledTime = false;  // runs on real time: effects of the display that slow motion must not slow
    MinMaxFloat startLifetime = MinMaxFloat::Constant(5);  // seconds
    MinMaxFloat startSpeed = MinMaxFloat::Constant(5);     // metres per second
    MinMaxFloat startSize = MinMaxFloat::Constant(1);      // metres
    MinMaxColor startColor;
    float gravityModifier = 0;  // times 9.81 m/s² down the world's y axis
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float rateOverTime = 10;  // particles per second while emitting
    std::vector<Burst> bursts;
    EmitterShape shape;
    std::vector<GradientKey> colorOverLifetime;  // multiplies the start colour
    std::vector<CurveKey> sizeOverLifetime;      // multiplies the start size
    int maxParticles = 1000;                     // live particles at most; emission waits below it
    std::uint32_t seed = 1;                      // of the effect's own random draws
};

// Reads the fields present in `json` over the defaults. Unknown fields, wrong types and values out of
// range are warnings (tag "particles") naming `where` (file and path inside it) and the field; the
// field keeps its default or is clamped.
ParticleSystemSettings ReadParticleSystemSettings(const nlohmann::json& json, std::string_view where);

}  // namespace eng
