/*
 * Turns a JSON object into particle settings, starting from the defaults and replacing what the
 * JSON gives properly. ReadParticleSystemSettings goes through the fields and hands each value to
 * a Reader method, which checks it, warns with the field's path when it does not fit, and
 * otherwise stores it. A bad value therefore costs its own field or list entry and not the whole
 * effect. The two Evaluate functions read the resulting key lists while the effect runs, and count
 * on the ascending times that Reader::Keys enforces.
 */
#include "platform/particles/ParticleSystemSettings.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Log.h"

namespace eng {

// Straight lines between keys, with the first and last values held outside them. No keys gives 1,
// which leaves the size it is multiplied with unchanged.
float Evaluate(const std::vector<CurveKey>& keys, float t) {
    if (keys.empty()) return 1;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        // The first key later than `t` ends the segment. The key before it is not later than `t`,
        // so the divisor is above 0 even when keys share a time. Two keys at 0.5 with values 1 and
        // 0 make a step: just below 0.5 the first applies, from 0.5 on the second.
        if (t < keys[i].time) {
            const CurveKey& a = keys[i - 1];
            const CurveKey& b = keys[i];
            return Lerp(a.value, b.value, (t - a.time) / (b.time - a.time));
        }
    }
    return keys.back().value;
}

Color Evaluate(const std::vector<GradientKey>& keys, float t) {
    // White is the neutral value here, as the result is multiplied with the particle's starting
    // colour.
    if (keys.empty()) return Color::White();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].time) {
            const GradientKey& a = keys[i - 1];
            const GradientKey& b = keys[i];
            return Lerp(a.color, b.color, (t - a.time) / (b.time - a.time));
        }
    }
    return keys.back().color;
}

namespace {

using nlohmann::json;

// Reads one settings object; every problem is one warning with the path of the field.
class Reader {
public:
    // Keeps a view and not a copy, so the text passed in must outlive the Reader.
    explicit Reader(std::string_view where) : where(where) {}

    // Only reports; the caller decides whether to skip, clamp or keep the value. Paths name list
    // entries by index, as in /emission/bursts/2/count.
    void Warn(const std::string& path, const std::string& what) const {
        Log::Warning("particles", std::string(where) + ": " + path + ": " + what);
    }

    static std::string Found(const json& j) { return std::string("found ") + j.type_name(); }

    // On failure `out` is left as it was, which is how defaults survive a bad value. Whole numbers
    // are accepted as well as fractions.
    bool Number(const json& j, const std::string& path, float& out) const {
        if (!j.is_number()) {
            Warn(path, "expected a number, " + Found(j));
            return false;
        }
        out = j.get<float>();
        return true;
    }

    void NonNegative(const json& j, const std::string& path, float& out) const {
        // Set by Number only when it succeeds, so it must not be read after a failure.
        float v;
        if (!Number(j, path, v)) return;
        if (v < 0) {
            Warn(path, "must not be negative, found " + std::to_string(v));
            // A negative number is replaced by 0 and not by the default: -2 is stored as 0, while
            // a string leaves `out` alone.
            v = 0;
        }
        out = v;
    }

    void Bool(const json& j, const std::string& path, bool& out) const {
        // Strict: the numbers 0 and 1 are refused, not converted.
        if (!j.is_boolean()) {
            Warn(path, "expected true or false, " + Found(j));
            return;
        }
        out = j.get<bool>();
    }

    bool ColorValue(const json& j, const std::string& path, Color& out) const {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
            Warn(path, "expected a colour [r, g, b] or [r, g, b, a], " + Found(j));
            return false;
        }
        // Starts at 1 so that a colour of three numbers is opaque. `out` is written only once
        // every component has been read, so a bad one never leaves a half-changed colour.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                Warn(path + "/" + std::to_string(i), "expected a number, " + Found(j[i]));
                return false;
            }
            c[i] = j[i].get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

    // A number, or {"min": a, "max": b}.
    void Range(const json& j, const std::string& path, MinMaxFloat& out, bool nonNegative) const {
        // Worked on as a copy, so a valid min followed by a bad max leaves the setting untouched.
        MinMaxFloat v = out;
        if (j.is_number()) {
            v = MinMaxFloat::Constant(j.get<float>());
        } else if (j.is_object() && j.size() == 2 && j.contains("min") && j.contains("max")) {
            if (!Number(j["min"], path + "/min", v.min) || !Number(j["max"], path + "/max", v.max)) return;
        } else {
            Warn(path, "expected a number or {\"min\", \"max\"}, " + Found(j));
            return;
        }
        // Each limit is raised by itself: -1 to 3 becomes 0 to 3. Callers that allow negative
        // values, such as startSpeed, pass false.
        if (nonNegative && (v.min < 0 || v.max < 0)) {
            Warn(path, "must not be negative");
            v.min = std::max(v.min, 0.0f);
            v.max = std::max(v.max, 0.0f);
        }
        out = v;
    }

    // A colour, or {"min": colour, "max": colour}.
    void ColorRange(const json& j, const std::string& path, MinMaxColor& out) const {
        // A plain colour is an array, so being an object is enough to tell the range form apart.
        if (j.is_object()) {
            if (j.size() != 2 || !j.contains("min") || !j.contains("max")) {
                Warn(path, "expected a colour or {\"min\", \"max\"}, found another object");
                return;
            }
            MinMaxColor v;
            // Both ends have to be valid before `out` changes. A bad min ends the test, so max is
            // then not looked at.
            if (ColorValue(j["min"], path + "/min", v.min) && ColorValue(j["max"], path + "/max", v.max))
                out = v;
            return;
        }
        Color c;
        if (ColorValue(j, path, c)) out = MinMaxColor::Constant(c);
    }

    // Only warns, so a misspelt name shows up in the log while the rest is still read. `j` must be
    // an object, as key() throws for iterators over other types.
    void UnknownFields(const json& j, const std::string& path,
                       std::initializer_list<std::string_view> known) const {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool found = false;
            for (std::string_view k : known) found = found || it.key() == k;
            if (!found) Warn(path + "/" + it.key(), "unknown field");
        }
    }

    // [{"time": t, KEY: v}, ...] with times ascending in 0..1.
    template <typename Key, typename ReadValue>
    void Keys(const json& j, const std::string& path, const char* valueName, std::vector<Key>& out,
              ReadValue readValue) const {
        if (!j.is_array()) {
            Warn(path, "expected a list of keys, " + Found(j));
            return;
        }
        // Collected apart and moved into `out` at the end. Bad entries are left out one by one; if
        // none remain the list is empty and Evaluate returns its neutral value.
        std::vector<Key> keys;
        for (size_t i = 0; i < j.size(); ++i) {
            std::string at = path + "/" + std::to_string(i);
            const json& k = j[i];
            if (!k.is_object() || !k.contains("time") || !k.contains(valueName)) {
                Warn(at, std::string("expected {\"time\", \"") + valueName + "\"}");
                continue;
            }
            UnknownFields(k, at, {"time", valueName});
            Key key;
            if (!Number(k["time"], at + "/time", key.time)) continue;
            // Compared with the last key that was kept, not the last one listed: of the times 0,
            // 0.8, 0.5 and 1 only 0.5 is dropped. Equal times pass, which allows a sudden step in
            // a curve.
            if (key.time < 0 || key.time > 1 || (!keys.empty() && key.time < keys.back().time)) {
                Warn(at + "/time", "expected ascending times within 0..1");
                continue;
            }
            // `readValue` fills in the value member of `key`, which is what lets one function
            // serve both curves and gradients.
            if (!readValue(k[valueName], at + "/" + valueName, key)) continue;
            keys.push_back(key);
        }
        out = std::move(keys);
    }

    void Shape(const json& j, const std::string& path, EmitterShape& out) const {
        if (!j.is_object()) {
            Warn(path, "expected an object, " + Found(j));
            return;
        }
        UnknownFields(j, path, {"type", "radius", "angle", "size"});
        // A fresh shape, so fields missing from the object get the type's defaults and not what
        // `out` held before.
        EmitterShape s;
        if (j.contains("type")) {
            const json& t = j["type"];
            // get<std::string>() throws for a value that is not a string, so the type is tested
            // first.
            std::string name = t.is_string() ? t.get<std::string>() : "";
            if (name == "point")
                s.type = ShapeType::Point;
            else if (name == "sphere")
                s.type = ShapeType::Sphere;
            else if (name == "cone")
                s.type = ShapeType::Cone;
            else if (name == "box")
                s.type = ShapeType::Box;
            else
                Warn(path + "/type", "expected point, sphere, cone or box, found " + t.dump());
        }
        if (j.contains("radius")) NonNegative(j["radius"], path + "/radius", s.radius);
        if (j.contains("angle")) {
            float a = s.angle;
            if (Number(j["angle"], path + "/angle", a)) {
                if (a < 0 || a > 90)
                    Warn(path + "/angle", "expected 0..90 degrees, found " + std::to_string(a));
                // Clamped whether or not a warning was given: 120 is reported and stored as 90.
                s.angle = std::clamp(a, 0.0f, 90.0f);
            }
        }
        if (j.contains("size")) {
            const json& v = j["size"];
            // All three sides must be numbers or the default size stays. A negative side becomes
            // 0, which flattens the box along that axis.
            if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number()) {
                s.boxSize = {std::max(v[0].get<float>(), 0.0f), std::max(v[1].get<float>(), 0.0f),
                             std::max(v[2].get<float>(), 0.0f)};
            } else {
                Warn(path + "/size", "expected [x, y, z], " + Found(v));
            }
        }
        out = s;
    }

    // Writes straight into the settings, so a rate that was read stays even when the bursts beside
    // it are malformed.
    void Emission(const json& j, const std::string& path, ParticleSystemSettings& s) const {
        if (!j.is_object()) {
            Warn(path, "expected an object, " + Found(j));
            return;
        }
        UnknownFields(j, path, {"rateOverTime", "bursts"});
        if (j.contains("rateOverTime"))
            NonNegative(j["rateOverTime"], path + "/rateOverTime", s.rateOverTime);
        // Without a list of bursts the settings keep the ones they had.
        if (!j.contains("bursts")) return;
        const json& list = j["bursts"];
        if (!list.is_array()) {
            Warn(path + "/bursts", "expected a list, " + Found(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = path + "/bursts/" + std::to_string(i);
            const json& b = list[i];
            if (!b.is_object()) {
                Warn(at, "expected {\"time\", \"count\"}, " + Found(b));
                continue;
            }
            UnknownFields(b, at, {"time", "count"});
            Burst burst;
            // A missing or unreadable time leaves the Burst default and the entry is still used,
            // whereas an invalid count below drops the whole entry.
            if (b.contains("time")) NonNegative(b["time"], at + "/time", burst.time);
            if (b.contains("count")) {
                // 2.0 is refused, since the JSON library holds it as a floating-point number. The
                // integer test comes first so that get is called only on a whole number.
                if (b["count"].is_number_integer() && b["count"].get<long long>() >= 0) {
                    // Capped at 1048576 while still a long long, so the cast to int cannot
                    // overflow.
                    burst.count = static_cast<int>(std::min<long long>(b["count"].get<long long>(), 1 << 20));
                } else {
                    Warn(at + "/count", "expected a whole number of at least 0, found " + b["count"].dump());
                    continue;
                }
            }
            // Kept in the order listed. No sorting is needed, because RunEmission tests every
            // burst against each span.
            s.bursts.push_back(burst);
        }
    }

private:
    std::string_view where;
};

}  // namespace

// Wrongly typed or unknown fields lead to warnings, and the result is still a complete set of
// settings. Anything but an object gives the plain defaults.
ParticleSystemSettings ReadParticleSystemSettings(const nlohmann::json& json, std::string_view where) {
    ParticleSystemSettings s;
    Reader r(where);
    if (!json.is_object()) {
        r.Warn("", "expected an object of particle settings, " + Reader::Found(json));
        return s;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        std::string path = "/" + key;
        if (key == "duration") {
            float d = s.duration;
            if (r.Number(v, path, d)) {
                if (d < 0.05f) r.Warn(path, "expected at least 0.05 seconds, found " + std::to_string(d));
                // Anything shorter is raised to 0.05, negative values too. RunEmission depends on
                // this floor, since a looping cycle without length would never use up its step.
                s.duration = std::max(d, 0.05f);
            }
        } else if (key == "looping") {
            r.Bool(v, path, s.looping);
        } else if (key == "playOnAwake") {
            r.Bool(v, path, s.playOnAwake);
        } else if (key == "unscaledTime") {
            r.Bool(v, path, s.unscaledTime);
        } else if (key == "startLifetime") {
            r.Range(v, path, s.startLifetime, true);
        } else if (key == "startSpeed") {
            r.Range(v, path, s.startSpeed, false);
        } else if (key == "startSize") {
            r.Range(v, path, s.startSize, true);
        } else if (key == "startColor") {
            r.ColorRange(v, path, s.startColor);
        } else if (key == "gravityModifier") {
            r.Number(v, path, s.gravityModifier);
        } else if (key == "simulationSpace") {
            // Comparing JSON with a string is simply false for other types, so numbers and objects
            // fall through to the warning without a type check.
            if (v == "local")
                s.simulationSpace = SimulationSpace::Local;
            else if (v == "world")
                s.simulationSpace = SimulationSpace::World;
            else
                r.Warn(path, "expected \"local\" or \"world\", found " + v.dump());
        } else if (key == "emission") {
            r.Emission(v, path, s);
        } else if (key == "shape") {
            r.Shape(v, path, s.shape);
        } else if (key == "colorOverLifetime") {
            r.Keys(v, path, "color", s.colorOverLifetime,
                   [&](const nlohmann::json& c, const std::string& p, GradientKey& k) {
                       // The result is passed back so that Keys drops an entry whose colour could
                       // not be read.
                       return r.ColorValue(c, p, k.color);
                   });
        } else if (key == "sizeOverLifetime") {
            r.Keys(v, path, "value", s.sizeOverLifetime,
                   [&](const nlohmann::json& c, const std::string& p, CurveKey& k) {
                       return r.Number(c, p, k.value);
                   });
        } else if (key == "maxParticles") {
            // ParticleSystem allocates all its buffers from this number, hence an upper limit. A
            // value outside the range leaves the default and is not clamped: 200000 does not
            // become 100000.
            if (v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= 100000) {
                s.maxParticles = v.get<int>();
            } else {
                r.Warn(path, "expected a whole number in 1..100000, found " + v.dump());
            }
        } else if (key == "seed") {
            // The parser stores whole numbers of 0 or more as unsigned, so this refuses negative
            // ones. The upper limit is the largest value 32 bits hold; a larger one would be cut
            // off by the conversion. ParticleSystem uses this seed when its own argument is 0.
            if (v.is_number_unsigned() && v.get<unsigned long long>() <= 0xffffffffull) {
                s.seed = v.get<std::uint32_t>();
            } else {
                r.Warn(path, "expected a whole number in 0..4294967295, found " + v.dump());
            }
        } else {
            r.Warn(path, "unknown field");
        }
    }
    return s;
}

}  // namespace eng
