/*
 * Reads a sound recipe from JSON and renders it to samples. ReadSynthRecipe starts from a default
 * recipe and replaces a field only with a usable or clamped value, so a flawed file still gives a
 * recipe, along with warnings. Synthesize adds the repeats of the layers into one buffer through
 * RenderLayer, applies the drive, folds a loop's tail or fades a one-shot's end, and scales last
 * because the steps before it change the peak. Random values come from generators seeded by the
 * recipe, so the same recipe draws the same ones.
 */
#include "platform/audio/SynthRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace eng {

// ---- Curves ----

float Sweep::At(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    // Moves by equal ratios: 100 to 400 is 200 halfway, where the straight line gives 250. An end
    // at or below zero has no usable ratio and takes the straight line.
    if (exponential && from > 0 && to > 0) return from * std::pow(to / from, t);
    return from + (to - from) * t;
}

namespace {
// Falls fast first and slow later, like a struck or plucked thing: 1 at x = 0, 0 at x = 1.
float Fall(float x) {
    constexpr float k = 5;
    static const float tail = std::exp(-k);
    // The exponential alone would stop at about 0.0067; taking that tail off and rescaling makes
    // the end exactly 0. Halfway the value is about 0.076.
    return (std::exp(-k * std::clamp(x, 0.0f, 1.0f)) - tail) / (1 - tail);
}
}  // namespace

float Envelope::At(float t, float duration) const {
    // Past this line `duration` is greater than `t`, which keeps the divisor of the release above
    // zero.
    if (t < 0 || t >= duration) return 0;
    auto held = [&](float x) {
        // `x` is not negative, so an attack of 0 skips this line instead of dividing by zero; a
        // decay of 0 is skipped the same way.
        if (x < attack) return x / attack;
        if (x < attack + decay) return sustain + (1 - sustain) * Fall((x - attack) / decay);
        return sustain;
    };
    float releaseStart = std::max(0.0f, duration - release);
    if (t < releaseStart) return held(t);
    // The release falls from the level held when it starts, not from `sustain`, so one that begins
    // during the attack or decay makes no jump. Duration 1 with release 0.3 starts it at 0.7.
    return held(releaseStart) * Fall((t - releaseStart) / (duration - releaseStart));
}

// ---- Reading ----

namespace {

using nlohmann::json;

// Reads JSON fields into values that already hold their defaults: a missing key or a wrong type
// leaves the target as it was. Warnings carry the file's label and the path inside the JSON. The
// label is a view, so its text must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view where) : where(where) {}

    void Warn(const std::string& path, const std::string& what) const {
        Log::Warning("audio", std::string(where) + ": " + path + ": " + what);
    }
    static std::string Found(const json& j) { return std::string("found ") + j.type_name(); }

    // Needs an object, since iterators of other JSON values have no key; callers check with Object
    // first.
    void Known(const json& j, const std::string& path, std::initializer_list<std::string_view> names) const {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(names.begin(), names.end(), it.key()) == names.end())
                Warn(path + "/" + it.key(), "unknown field");
    }

    bool Object(const json& j, const std::string& path) const {
        if (j.is_object()) return true;
        Warn(path, "expected an object, " + Found(j));
        return false;
    }

    // Reads j[key] into `out` if present, within lo..hi (clamped with a warning).
    void Number(const json& j, const char* key, const std::string& path, float& out, float lo,
                float hi) const {
        // Indexing a const JSON object demands that the key exists, so this test must come first.
        if (!j.contains(key)) return;
        const json& v = j[key];
        std::string at = path + "/" + key;
        if (!v.is_number()) {
            Warn(at, "expected a number, " + Found(v));
            return;
        }
        float f = v.get<float>();
        // Written as a negation so that not-a-number fails too and keeps the old value. Other
        // values go to the nearer bound: 30 in 0..20 becomes 20.
        if (!(f >= lo && f <= hi)) {
            Warn(at, "expected " + Short(lo) + ".." + Short(hi) + ", found " + v.dump());
            f = std::isnan(f) ? out : std::clamp(f, lo, hi);
        }
        out = f;
    }

    void Bool(const json& j, const char* key, const std::string& path, bool& out) const {
        if (!j.contains(key)) return;
        if (j[key].is_boolean())
            out = j[key].get<bool>();
        else
            Warn(path + "/" + key, "expected true or false, " + Found(j[key]));
    }

    // A number (constant) or {"from", "to", "curve"}.
    void ReadSweep(const json& j, const char* key, const std::string& path, Sweep& out, float lo,
                   float hi) const {
        if (!j.contains(key)) return;
        const json& v = j[key];
        std::string at = path + "/" + key;
        if (v.is_number()) {
            // Wrapped as an object so the bare number gets the same range check; both ends then
            // take the result, which makes the curve flat.
            json wrapped = {{"from", v}, {"to", v}};
            Sweep s = out;
            Number(wrapped, "from", path, s.from, lo, hi);
            s.to = s.from;
            out = s;
            return;
        }
        if (!v.is_object()) {
            Warn(at, "expected a number or {\"from\", \"to\"}, " + Found(v));
            return;
        }
        Known(v, at, {"from", "to", "curve"});
        Sweep s = out;
        Number(v, "from", at, s.from, lo, hi);
        // Set before "to" is read, so a missing or mistyped "to" leaves a constant at "from", not
        // a sweep to the default end.
        s.to = s.from;
        Number(v, "to", at, s.to, lo, hi);
        if (v.contains("curve")) {
            if (v["curve"] == "exponential")
                s.exponential = true;
            else if (v["curve"] == "linear")
                s.exponential = false;
            else
                Warn(at + "/curve", "expected \"exponential\" or \"linear\", found " + v["curve"].dump());
        }
        out = s;
    }

    // A layer that is not an object comes back with its defaults, and ReadSynthRecipe still adds
    // it.
    SynthLayer Layer(const json& j, const std::string& path) const {
        SynthLayer l;
        if (!Object(j, path)) return l;
        Known(
            j, path,
            {"wave", "frequency", "start", "duration", "volume", "envelope", "filter", "tremolo", "repeat"});
        if (j.contains("wave")) {
            static const std::pair<const char*, Wave> waves[] = {{"sine", Wave::Sine},
                                                                 {"square", Wave::Square},
                                                                 {"saw", Wave::Saw},
                                                                 {"triangle", Wave::Triangle},
                                                                 {"noise", Wave::Noise}};
            bool found = false;
            for (auto& [name, wave] : waves) {
                // JSON of another type just compares unequal to the name, so a number here ends in
                // the warning and not in an exception.
                if (j["wave"] == name) {
                    l.wave = wave;
                    found = true;
                }
            }
            if (!found)
                Warn(path + "/wave",
                     "expected sine, square, saw, triangle or noise, found " + j["wave"].dump());
        }
        // The lower bound of 1 keeps the ends read here above zero, as the exponential curve
        // needs.
        ReadSweep(j, "frequency", path, l.frequency, 1, 20000);
        Number(j, "start", path, l.start, 0, 10);
        Number(j, "duration", path, l.duration, 0, 10);
        Number(j, "volume", path, l.volume, 0, 4);
        if (j.contains("envelope") && Object(j["envelope"], path + "/envelope")) {
            const json& e = j["envelope"];
            std::string at = path + "/envelope";
            Known(e, at, {"attack", "decay", "sustain", "release"});
            Number(e, "attack", at, l.envelope.attack, 0, 10);
            Number(e, "decay", at, l.envelope.decay, 0, 10);
            Number(e, "sustain", at, l.envelope.sustain, 0, 1);
            Number(e, "release", at, l.envelope.release, 0, 10);
        }
        if (j.contains("filter") && Object(j["filter"], path + "/filter")) {
            const json& f = j["filter"];
            std::string at = path + "/filter";
            Known(f, at, {"type", "cutoff", "resonance"});
            if (f.contains("type")) {
                if (f["type"] == "lowpass")
                    l.filter.type = FilterType::LowPass;
                else if (f["type"] == "highpass")
                    l.filter.type = FilterType::HighPass;
                else if (f["type"] == "bandpass")
                    l.filter.type = FilterType::BandPass;
                else
                    Warn(at + "/type", "expected lowpass, highpass or bandpass, found " + f["type"].dump());
            } else {
                Warn(at + "/type", "missing");
            }
            ReadSweep(f, "cutoff", at, l.filter.cutoff, 20, 20000);
            Number(f, "resonance", at, l.filter.resonance, 0.1f, 20);
        }
        if (j.contains("tremolo") && Object(j["tremolo"], path + "/tremolo")) {
            std::string at = path + "/tremolo";
            Known(j["tremolo"], at, {"rate", "depth"});
            Number(j["tremolo"], "rate", at, l.tremolo.rate, 0, 100);
            Number(j["tremolo"], "depth", at, l.tremolo.depth, 0, 1);
        }
        if (j.contains("repeat") && Object(j["repeat"], path + "/repeat")) {
            const json& r = j["repeat"];
            std::string at = path + "/repeat";
            Known(r, at, {"count", "spread", "pitchJitter", "volumeJitter"});
            if (r.contains("count")) {
                // The type is tested first, so 3.0 is refused. The range is checked as long long,
                // before a large number could be cut down to an int that looks valid.
                if (r["count"].is_number_integer() && r["count"].get<long long>() >= 1 &&
                    r["count"].get<long long>() <= 64)
                    l.repeat.count = r["count"].get<int>();
                else
                    Warn(at + "/count", "expected a whole number in 1..64, found " + r["count"].dump());
            }
            Number(r, "spread", at, l.repeat.spread, 0, 10);
            Number(r, "pitchJitter", at, l.repeat.pitchJitter, 0, 0.9f);
            Number(r, "volumeJitter", at, l.repeat.volumeJitter, 0, 1);
        }
        return l;
    }

private:
    static std::string Short(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(v));
        return text;
    }
    std::string_view where;
};

}  // namespace

SynthRecipe ReadSynthRecipe(const nlohmann::json& j, std::string_view where) {
    SynthRecipe r;
    Reader reader(where);
    if (!reader.Object(j, "")) return r;
    reader.Known(j, "", {"length", "loop", "normalize", "drive", "seed", "layers"});
    reader.Number(j, "length", "", r.length, 0.01f, 10);
    reader.Bool(j, "loop", "", r.loop);
    reader.Number(j, "normalize", "", r.normalize, 0, 1);
    reader.Number(j, "drive", "", r.drive, 0, 20);
    if (j.contains("seed")) {
        // Negative and fractional numbers are refused, and the bound makes sure the 32-bit read
        // below keeps the value.
        if (j["seed"].is_number_unsigned() && j["seed"].get<unsigned long long>() <= 0xffffffffull)
            r.seed = j["seed"].get<std::uint32_t>();
        else
            reader.Warn("/seed", "expected a whole number in 0..4294967295, found " + j["seed"].dump());
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) {
        reader.Warn("/layers", "expected a list of at least one layer");
        // The fields read so far are kept.
        return r;
    }
    const json& layers = j["layers"];
    for (size_t i = 0; i < layers.size(); ++i)
        r.layers.push_back(reader.Layer(layers[i], "/layers/" + std::to_string(i)));
    return r;
}

// ---- Synthesis ----

namespace {

constexpr float kRate = float(kAudioSampleRate);
constexpr float kPiF = 3.14159265358979323846f;

// SplitMix64: the state moves by a fixed odd step and the output is a scramble of it, so every
// seed works, 0 included. A copy would repeat the same sequence.
struct Noise {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 24 bits fit a float exactly, so the result stays below 1.
    float Unit() { return float(Next() >> 40) * (1.0f / 16777216.0f); }  // 0..1
    float Signed() { return Unit() * 2 - 1; }
};

// Topology-preserving state-variable filter: stays stable while its cutoff sweeps.
struct StateVariableFilter {
    // The coefficients are zero until Tune sets them, so Tune must run before the first Process.
    // `ic1` and `ic2` carry the signal from sample to sample and survive a retune.
    float a1 = 0, a2 = 0, a3 = 0, k = 1;
    float ic1 = 0, ic2 = 0;

    void Tune(float cutoff, float q) {
        // The pitch factor can push a cutoff past the recipe's range. The cap of 21600 Hz keeps
        // the tangent's argument below a quarter turn, where it would blow up.
        cutoff = std::clamp(cutoff, 20.0f, 0.45f * kRate);
        float g = std::tan(kPiF * cutoff / kRate);
        // `q` must be above zero; the reader keeps what it reads at 0.1 or more.
        k = 1 / q;
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    float Process(float v0, FilterType type) {
        float v3 = v0 - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        // Updated only now, because both outputs above are computed from the old states.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (type) {
            case FilterType::LowPass:
                return v2;
            case FilterType::HighPass:
                return v0 - k * v1 - v2;
            case FilterType::BandPass:
                return k * v1;  // unity at the cutoff
            case FilterType::None:
                break;
        }
        return v0;
    }
};

// Adds one repeat of a layer onto what `out` already holds, so layers overlap freely. Phase,
// filter and noise start afresh in each call.
void RenderLayer(std::vector<float>& out, const SynthLayer& l, float start, float duration, float pitch,
                 float volume, std::uint64_t noiseSeed) {
    int first = int(std::lround(start * kRate));
    int n = int(std::lround(duration * kRate));
    // Cuts the part that would run past the buffer: 0.5 s starting at 0.9 s in a 1 s buffer leaves
    // 4800 samples. A start beyond the end gives zero or less and renders nothing.
    n = std::min(n, int(out.size()) - first);
    if (n <= 0) return;
    Noise noise{noiseSeed};
    StateVariableFilter filter;
    double phase = 0;
    // Dividing by n - 1 puts the last sample at the very end of the sweeps; the minimum of 1
    // covers a single sample.
    float span = float(std::max(n - 1, 1));
    for (int i = 0; i < n; ++i) {
        float u = float(i) / span;
        float t = float(i) / kRate;
        float s = 0;
        float p = float(phase);
        switch (l.wave) {
            case Wave::Sine:
                s = std::sin(2 * kPiF * p);
                break;
            case Wave::Square:
                s = p < 0.5f ? 1.0f : -1.0f;
                break;
            case Wave::Saw:
                s = 2 * p - 1;
                break;
            case Wave::Triangle:
                s = 4 * std::abs(p - 0.5f) - 1;
                break;
            case Wave::Noise:
                s = noise.Signed();
                break;
        }
        // The phase is summed step by step, not computed from time, so a sweeping frequency bends
        // the wave without jumps. It counts cycles: 480 Hz adds 0.01 per sample.
        phase += double(l.frequency.At(u) * pitch) / kRate;
        // Keeps only the fraction, which the wave shapes above expect and which holds the
        // precision over long sounds.
        phase -= std::floor(phase);
        if (l.filter.type != FilterType::None) {
            // Runs at sample 0, so Process has its coefficients, and then every 16 samples, which
            // limits the tangent to 3000 a second of sound.
            if (i % 16 == 0) filter.Tune(l.filter.cutoff.At(u) * pitch, l.filter.resonance);
            s = filter.Process(s, l.filter.type);
        }
        // Uses the full duration, not the cut one: a layer that runs past the buffer is cut off in
        // its envelope instead of releasing early.
        float level = l.envelope.At(t, duration) * volume;
        // The factor starts at 1 and dips to 1 - depth halfway through a cycle: depth 0.4 swings
        // between 1 and 0.6.
        if (l.tremolo.depth > 0)
            level *= 1 - l.tremolo.depth * (0.5f - 0.5f * std::cos(2 * kPiF * l.tremolo.rate * t));
        out[size_t(first + i)] += s * level;
    }
}

float Peak(const std::vector<float>& v) {
    float peak = 0;
    for (float s : v) peak = std::max(peak, std::abs(s));
    return peak;
}

void Scale(std::vector<float>& v, float factor) {
    for (float& s : v) s *= factor;
}

}  // namespace

int SynthesizedSampleCount(const SynthRecipe& recipe) {
    // AudioClipLibrary tells a clip this count before it is made, and Synthesize must return just
    // as many samples. The minimum of 1 keeps the clip from being empty.
    return std::max(1, int(std::lround(recipe.length * kRate)));
}

AudioClip Synthesize(const SynthRecipe& recipe, std::string name) {
    int length = SynthesizedSampleCount(recipe);
    // A loop is rendered with a tail that is folded over its start.
    int fold = recipe.loop ? std::min(length / 4, int(0.1f * kRate)) : 0;
    // A 1 s loop gets 4800 extra samples, 0.1 s; a short one gets at most a quarter of its length.
    std::vector<float> samples(size_t(length + fold), 0.0f);
    // Includes the tail, so layers without a duration still sound through the fold.
    float total = float(samples.size()) / kRate;

    // One sequence serves all layers, so adding, removing or reordering a draw changes the sounds
    // that come after it.
    Noise draws{0xA5A5A5A5ull ^ (std::uint64_t(recipe.seed) << 17)};
    for (const SynthLayer& l : recipe.layers) {
        for (int c = 0; c < l.repeat.count; ++c) {
            float start = l.start;
            float pitch = 1, volume = l.volume;
            // A single repeat keeps its exact start, pitch and volume. With more, a pitch jitter
            // of 0.1 gives 0.9 to 1.1 and a volume jitter of 0.3 gives 0.7 to 1 times the volume.
            if (l.repeat.count > 1) {
                start += draws.Unit() * l.repeat.spread;
                pitch += l.repeat.pitchJitter * draws.Signed();
                volume *= 1 - l.repeat.volumeJitter * draws.Unit();
            }
            // A duration of 0 means up to the end of the buffer. A start beyond it gives a
            // negative value, which RenderLayer drops.
            float duration = l.duration > 0 ? l.duration : total - start;
            // The seed is drawn for tonal waves too, so changing a layer's wave does not shift the
            // draws of later ones.
            RenderLayer(samples, l, start, duration, pitch, volume, draws.Next());
        }
    }

    if (recipe.drive > 0) {
        float peak = Peak(samples);
        if (peak > 0) {
            // Undoes the squeeze at the peak, so the drive lifts quiet parts and leaves the
            // loudest sample where it was: at drive 2, half the peak becomes about 0.79 of it.
            float norm = 1 / std::tanh(recipe.drive);
            for (float& s : samples) s = std::tanh(recipe.drive * s / peak) * norm * peak;
        }
    }

    if (fold > 0) {
        // Equal-power blend: sample 0 continues the last sample, and by the end of the fold the start
        // is back to its own sound.
        for (int i = 0; i < fold; ++i) {
            // The weights' squares add up to 1: at w = 0.25 the start has 0.5 and the tail about
            // 0.87.
            float w = float(i) / float(fold);
            samples[size_t(i)] =
                samples[size_t(i)] * std::sqrt(w) + samples[size_t(length + i)] * std::sqrt(1 - w);
        }
        // The tail is now in the start; dropping it brings the clip back to the promised count.
        samples.resize(size_t(length));
    } else {
        // A short fade so a clip cut off by its length does not click.
        int fade = std::min(length, int(0.002f * kRate));
        // Counts back from the end: the last sample is multiplied by 0, and the fade covers at
        // most 96 samples.
        for (int i = 0; i < fade; ++i) samples[size_t(length - 1 - i)] *= float(i) / float(fade);
    }

    // Measured again, since the fold and the fade can move the peak. A peak of 0.5 with normalize
    // 0.8 scales by 1.6; normalize 0 leaves the level alone, and silence is not divided by its
    // zero peak.
    float peak = Peak(samples);
    if (recipe.normalize > 0 && peak > 0) Scale(samples, recipe.normalize / peak);
    return AudioClip(std::move(name), std::move(samples), recipe.loop);
}

}  // namespace eng
