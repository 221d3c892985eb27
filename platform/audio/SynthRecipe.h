#pragma once
// Sounds made in code: a recipe is a few layers of oscillators or noise, each with a frequency sweep,
// an ADSR envelope, an optional filter and tremolo, summed and normalised into one clip. Recipes are
// small JSON files under content/sounds/, one sound per file, named after the file.
//
// Times are seconds from the start of the clip (or of the layer where said), frequencies hertz.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace eng {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// A value moving from `from` at the layer's start to `to` at its end.
struct Sweep {
    float from = 440;
    float to = 440;
    bool exponential = true;  // equal ratios in equal times, as pitch is heard; else linear
    float At(float t) const;  // t in 0..1
};

struct Envelope {
    float attack = 0.002f;  // seconds from silence to full
    float decay = 0;        // seconds from full down to `sustain`
    float sustain = 1;      // level held until the release, 0..1
    float release = 0.01f;  // seconds to silence at the layer's end
    // Level at `t` seconds into a layer of `duration` seconds.
    float At(float t, float duration) const;
};

enum class FilterType { None, LowPass, HighPass, BandPass };

struct Filter {
    FilterType type = FilterType::None;
    Sweep cutoff{1000, 1000};
    float resonance = 0.707f;  // Q; higher rings at the cutoff
};

// Amplitude wobble: the level dips by `depth` (0..1) `rate` times a second.
struct Tremolo {
    float rate = 0;
    float depth = 0;
};

// Copies of a layer scattered in time and pitch: tinkles, crackles.
struct Repeat {
    int count = 1;
    float spread = 0;        // seconds over which the copies' starts are scattered
    float pitchJitter = 0;   // each copy's frequency times 1 ± this
    float volumeJitter = 0;  // each copy's volume times 1 − up to this
};

struct SynthLayer {
    Wave wave = Wave::Sine;
    Sweep frequency;     // unused by noise
    float start = 0;     // seconds into the clip
    float duration = 0;  // seconds; 0 runs to the end of the clip
    float volume = 1;
    Envelope envelope;
    Filter filter;
    Tremolo tremolo;
    Repeat repeat;
};

struct SynthRecipe {
    float length = 0.5f;  // seconds
    // Made seamless by folding a tail of the sound over its start.
    bool loop = false;
    float normalize = 0.8f;  // the clip's peak is scaled to this; 0 keeps the layers' own levels
    float drive = 0;         // soft saturation before normalising; 0 is none, 1..10 is gentle to hard
    std::uint32_t seed = 1;  // of the noise and the repeats
    std::vector<SynthLayer> layers;
};

// Reads a recipe over the defaults. Unknown fields, wrong types and values out of range are warnings
// (tag "audio") naming `where` (the file) and the path of the field; the field keeps a safe value.
SynthRecipe ReadSynthRecipe(const nlohmann::json& json, std::string_view where);

// The same recipe always gives the same samples.
AudioClip Synthesize(const SynthRecipe& recipe, std::string name);
// How many samples Synthesize makes of `recipe`, known without making them.
int SynthesizedSampleCount(const SynthRecipe& recipe);

}  // namespace eng
