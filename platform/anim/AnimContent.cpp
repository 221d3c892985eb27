/*
 * Turns JSON text into skeletons, clips and controllers and keeps them by name in the library.
 * Each load call parses its text through a reader tied to one file label, then walks the document
 * field by field; most bad entries are skipped or given a default with a warning, and the rest is
 * kept. Controllers look up their clips while being read, so clips have to be loaded first. Every
 * warning raises the library's problem count, which LoadFolder compares before and after to tell
 * whether all went well.
 */
#include "platform/anim/AnimContent.h"

// Sections: the reader (typed field access with warnings), skeletons, clips, controllers, the
// library.

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/anim/AnimHash.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace eng {

using nlohmann::json;

// ---- The reader -------------------------------------------------------------------------------

class AnimContentReader {
public:
    // The library is held by reference because warnings raise its problem count and controllers
    // find their clips in it. The file label starts each message and also supplies the name of
    // content that gives none.
    AnimContentReader(AnimLibrary& library, std::string file) : lib(library), file(std::move(file)) {}

    // The path runs from the top of the document, such as "/bones/2/name", and an empty path is
    // printed as "/". Each call counts as one problem, so even a warning about a harmless extra
    // field makes LoadFolder return false.
    void Warn(const std::string& path, const std::string& what) {
        ++lib.problems;
        Log::Warning("content", file + ": " + (path.empty() ? "/" : path) + ": " + what);
    }

    // Null (after an error) when the text is not JSON or its top is not an object.
    std::optional<json> Parse(std::string_view text) {
        json doc;
        try {
            // When ReadJsonText returns false, json::parse goes over the same text again. If that
            // fails too it throws, and the exception carries the message reported below.
            if (!ReadJsonText(text, doc, JsonComments::Refused)) doc = json::parse(text);
        } catch (const json::exception& e) {  // parse errors, and numbers beyond a double (1e400)
            std::string what = e.what();
            // Drop the library's "[json.exception.parse_error.N] " prefix; the rest says where,
            // what was expected and what was read.
            if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
            Error(what);
            return std::nullopt;
        }
        // Text such as [] or 3 is valid JSON but is refused here, so the functions that read whole
        // documents can take the top to be an object.
        if (!doc.is_object()) {
            Error("expected an object at the top, found " + Kind(doc));
            return std::nullopt;
        }
        return doc;
    }

    static std::string Kind(const json& j) {
        switch (j.type()) {
            case json::value_t::null:
                return "null";
            case json::value_t::boolean:
                return "a bool";
            // The library stores 3, -3 and 3.5 as three different number types; a message calls
            // them all "a number".
            case json::value_t::number_integer:
            case json::value_t::number_unsigned:
            case json::value_t::number_float:
                return "a number";
            case json::value_t::string:
                return "a string";
            case json::value_t::array:
                return "an array";
            case json::value_t::object:
                return "an object";
            default:
                return "something else";
        }
    }

    static std::string Join(const std::string& path, const std::string& key) { return path + "/" + key; }
    static std::string Join(const std::string& path, std::size_t index) {
        return path + "/" + std::to_string(index);
    }

    // Warns about every member of `obj` not in `known`.
    void UnknownFields(const json& obj, const std::string& path,
                       std::initializer_list<std::string_view> known) {
        // An unknown member is reported but does not stop the reading. Without this, a misspelled
        // optional field would go unnoticed and its default would be used.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (std::find(known.begin(), known.end(), it.key()) == known.end())
                Warn(Join(path, it.key()), "unknown field");
        }
    }

    bool IsObject(const json& j, const std::string& path) {
        return Expect(j.is_object(), j, path, "an object");
    }
    bool IsArray(const json& j, const std::string& path) { return Expect(j.is_array(), j, path, "an array"); }

    // A member of `obj`: nullopt when absent (a warning if required) or of the wrong type (a warning).
    std::optional<std::string> String(const json& obj, const std::string& path, const char* key,
                                      bool required) {
        const json* v = Member(obj, path, key, required);
        // Member has already warned about a missing required field. Testing for null first avoids
        // both a second warning and reading through a null pointer.
        if (!v || !Expect(v->is_string(), *v, Join(path, key), "a string")) return std::nullopt;
        return v->get<std::string>();
    }
    std::optional<float> Number(const json& obj, const std::string& path, const char* key, bool required) {
        const json* v = Member(obj, path, key, required);
        if (!v || !Expect(v->is_number(), *v, Join(path, key), "a number")) return std::nullopt;
        // Whole numbers are accepted too, so 2 and 2.0 read the same. Callers that need an integer
        // must check the JSON value themselves, as ReadCondition does.
        return v->get<float>();
    }
    std::optional<bool> Bool(const json& obj, const std::string& path, const char* key, bool required) {
        const json* v = Member(obj, path, key, required);
        if (!v || !Expect(v->is_boolean(), *v, Join(path, key), "a bool")) return std::nullopt;
        return v->get<bool>();
    }
    // An array of `n` numbers.
    std::optional<std::vector<float>> Numbers(const json& obj, const std::string& path, const char* key,
                                              std::size_t n, bool required) {
        const json* v = Member(obj, path, key, required);
        if (!v) return std::nullopt;
        // A wrong count or a single element that is not a number rejects the whole array. Callers
        // can therefore index elements 0 to n - 1 without checking the size.
        bool ok = v->is_array() && v->size() == n &&
                  std::all_of(v->begin(), v->end(), [](const json& e) { return e.is_number(); });
        if (!Expect(ok, *v, Join(path, key), "an array of " + std::to_string(n) + " numbers"))
            return std::nullopt;
        return v->get<std::vector<float>>();
    }
    std::optional<Vec3> Vector(const json& obj, const std::string& path, const char* key, bool required) {
        auto v = Numbers(obj, path, key, 3, required);
        if (!v) return std::nullopt;
        return Vec3{(*v)[0], (*v)[1], (*v)[2]};
    }

    AnimLibrary& lib;
    std::string file;

private:
    // Reports that the document as a whole could not be used, so there is no path to name. It
    // counts as one problem, just like Warn.
    void Error(const std::string& what) {
        ++lib.problems;
        Log::Warning("content", file + ": cannot parse: " + what);
    }

    // Hands `ok` back unchanged, so a caller can test a value and issue the warning in one
    // condition.
    bool Expect(bool ok, const json& found, const std::string& path, const std::string& expected) {
        if (!ok) Warn(path, "expected " + expected + ", found " + Kind(found));
        return ok;
    }

    // The result points into `obj` and is good only while that document lives. The load functions
    // hold the parsed document until reading is done, and the typed readers return copies.
    const json* Member(const json& obj, const std::string& path, const char* key, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Warn(Join(path, key), "missing");
            return nullptr;
        }
        return &*it;
    }
};

namespace {

std::string StemOf(const std::string& fileName) {
    // Only the last extension is removed: "anim/clips/run.json" gives "run" and "run.fast.json"
    // gives "run.fast".
    return std::filesystem::path(fileName).stem().string();
}

// ---- Skeletons --------------------------------------------------------------------------------

std::shared_ptr<Skeleton> ReadSkeleton(AnimContentReader& r, const json& doc) {
    r.UnknownFields(doc, "", {"name", "bones"});
    auto skeleton = std::make_shared<Skeleton>();
    skeleton->name = r.String(doc, "", "name", false).value_or(StemOf(r.file));
    auto it = doc.find("bones");
    if (it == doc.end() || !r.IsArray(*it, "/bones")) {
        // IsArray warns about a wrong type but is not reached when the member is absent, so that
        // case gets its warning here. Either way the empty skeleton goes back to LoadSkeleton,
        // which refuses it.
        if (it == doc.end()) r.Warn("/bones", "missing");
        return skeleton;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& b = (*it)[i];
        std::string path = AnimContentReader::Join("/bones", i);
        if (!r.IsObject(b, path)) continue;
        r.UnknownFields(b, path, {"name", "parent", "position", "rotation"});
        auto name = r.String(b, path, "name", true);
        if (!name) continue;
        // Bones are referred to by name, so names must be unique. The first definition stays and
        // later ones are dropped.
        if (skeleton->FindBone(*name) >= 0) {
            r.Warn(path + "/name", "bone '" + *name + "' is already defined");
            continue;
        }
        int parent = Skeleton::kNoParent;
        if (b.contains("parent")) {
            auto parentName = r.String(b, path, "parent", true);
            // A parent of the wrong type, null included, drops the bone; falling back to kNoParent
            // would attach it as a root. A root is written by leaving the field out.
            if (!parentName) continue;
            // Only bones added so far can be found, so a parent must be listed before its
            // children, and a cycle or a bone that is its own parent cannot arise. When a bone is
            // dropped, its children fail this lookup and are dropped as well, each with a warning.
            parent = skeleton->FindBone(*parentName);
            if (parent < 0) {
                r.Warn(path + "/parent", "no bone '" + *parentName + "' before this one");
                continue;
            }
        }
        BonePose rest;
        // A missing or malformed position or rotation becomes zero and the bone is still added, so
        // its children keep their parent.
        rest.position = r.Vector(b, path, "position", false).value_or(Vec3{});
        rest.rotation = Quat::Euler(r.Vector(b, path, "rotation", false).value_or(Vec3{}));
        skeleton->AddBone(*name, parent, rest);
    }
    return skeleton;
}

// ---- Clips ------------------------------------------------------------------------------------

template <typename Key, typename ReadValue>
void ReadKeys(AnimContentReader& r, const json& keys, const std::string& path, float length,
              std::vector<Key>& out, std::initializer_list<std::string_view> fields, ReadValue readValue) {
    // Shared by rotation and position keys. `readValue` reads the part that differs and returns
    // nullopt after its own warning. A bad key is dropped alone; the keys around it stay.
    if (!r.IsArray(keys, path)) return;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const json& k = keys[i];
        std::string kp = AnimContentReader::Join(path, i);
        if (!r.IsObject(k, kp)) continue;
        r.UnknownFields(k, kp, fields);
        auto t = r.Number(k, kp, "t", true);
        if (!t) continue;
        // Both ends are allowed: in a clip of length 2 a key at 2 is kept and one at 2.5 is
        // dropped.
        if (*t < 0 || *t > length) {
            r.Warn(kp + "/t",
                   "time " + std::to_string(*t) + " is outside the clip (0.." + std::to_string(length) + ")");
            continue;
        }
        // Compares with the last key kept, not the last one in the file: times 0, 1, 0.5, 2 keep
        // 0, 1 and 2. The binary search in ClipBinding::Sample needs this order, and strictly
        // rising times give each pair of neighbours a span to divide by.
        if (!out.empty() && *t <= out.back().time) {
            r.Warn(kp + "/t", "time does not increase");
            continue;
        }
        auto value = readValue(k, kp);
        if (!value) continue;
        out.push_back({*t, *value});
    }
}

std::shared_ptr<AnimClip> ReadClip(AnimContentReader& r, const json& doc) {
    r.UnknownFields(doc, "", {"name", "length", "loop", "tracks"});
    auto clip = std::make_shared<AnimClip>();
    clip->name = r.String(doc, "", "name", false).value_or(StemOf(r.file));
    clip->loop = r.Bool(doc, "", "loop", false).value_or(false);
    auto length = r.Number(doc, "", "length", true);
    // A missing or wrongly typed length has been reported by Number, so only the range needs a
    // message. Without a usable length the clip is refused whole, since looping divides by it and
    // key times are checked against it.
    if (length && *length <= 0) r.Warn("/length", "must be greater than 0");
    if (!length || *length <= 0) return nullptr;
    clip->length = *length;
    auto tracks = doc.find("tracks");
    // A clip without tracks is still valid and stored. Controllers can name it, and sampling it
    // leaves the pose as it was.
    if (tracks == doc.end()) return clip;
    if (!r.IsObject(*tracks, "/tracks")) return clip;
    // Tracks are keyed by bone name, so a clip has at most one track for a bone. The JSON
    // library's default object type sorts its keys, so tracks come in name order, not in file
    // order.
    for (auto it = tracks->begin(); it != tracks->end(); ++it) {
        std::string path = "/tracks/" + it.key();
        if (!r.IsObject(*it, path)) continue;
        r.UnknownFields(*it, path, {"rotation", "position"});
        BoneTrack track;
        track.bone = it.key();
        if (auto rot = it->find("rotation"); rot != it->end()) {
            ReadKeys(r, *rot, path + "/rotation", clip->length, track.rotations, {"t", "euler", "quat"},
                     [&r](const json& k, const std::string& kp) -> std::optional<Quat> {
                         bool euler = k.contains("euler"), quat = k.contains("quat");
                         // The flags are equal both when the two forms are given and when neither
                         // is, so one test covers both mistakes.
                         if (euler == quat) {
                             r.Warn(kp, "a rotation key needs one of \"euler\" or \"quat\"");
                             return std::nullopt;
                         }
                         if (euler) {
                             auto e = r.Vector(k, kp, "euler", true);
                             return e ? std::optional<Quat>(Quat::Euler(*e)) : std::nullopt;
                         }
                         auto q = r.Numbers(k, kp, "quat", 4, true);
                         if (!q) return std::nullopt;
                         Quat value{(*q)[0], (*q)[1], (*q)[2], (*q)[3]};
                         // The dot product is the squared length, so this refuses lengths under
                         // 0.001, where normalizing would divide by almost nothing. Longer values
                         // need not be unit length: 0, 0, 0, 2 is accepted and scaled to 1.
                         if (Dot(value, value) < 1e-6f) {
                             r.Warn(kp + "/quat", "a zero quaternion is not a rotation");
                             return std::nullopt;
                         }
                         return value.Normalized();
                     });
        }
        if (auto pos = it->find("position"); pos != it->end()) {
            ReadKeys(r, *pos, path + "/position", clip->length, track.positions, {"t", "value"},
                     [&r](const json& k, const std::string& kp) { return r.Vector(k, kp, "value", true); });
        }
        // A track left with no keys is not stored. It would move nothing, and CheckBones would
        // still warn about its bone if the skeleton lacked it.
        if (!track.rotations.empty() || !track.positions.empty()) clip->tracks.push_back(std::move(track));
    }
    return clip;
}

// ---- Controllers ------------------------------------------------------------------------------

std::optional<AnimParamType> ParamTypeFrom(std::string_view s) {
    // The match is exact and in lower case: "Bool" gives nullopt, and the caller's warning lists
    // the accepted names.
    if (s == "trigger") return AnimParamType::Trigger;
    if (s == "bool") return AnimParamType::Bool;
    if (s == "int") return AnimParamType::Int;
    if (s == "float") return AnimParamType::Float;
    return std::nullopt;
}

// One row of the condition table: the op's name in content, whether it must come with a "value",
// and the parameter types it can test.
struct OpInfo {
    std::string_view name;
    AnimConditionOp op;
    bool needsValue;
    std::initializer_list<AnimParamType> types;
};

const OpInfo* FindOp(std::string_view name) {
    // Static because callers go on using the returned pointer after the call. Equality is offered
    // for ints only, and a float can be tested just with "greater" and "less". A new op also has
    // to be added to the list of names in ReadCondition's warning.
    static const OpInfo ops[] = {
        {"set", AnimConditionOp::Set, false, {AnimParamType::Trigger}},
        {"true", AnimConditionOp::True, false, {AnimParamType::Bool}},
        {"false", AnimConditionOp::False, false, {AnimParamType::Bool}},
        {"equals", AnimConditionOp::Equals, true, {AnimParamType::Int}},
        {"notEquals", AnimConditionOp::NotEquals, true, {AnimParamType::Int}},
        {"greater", AnimConditionOp::Greater, true, {AnimParamType::Int, AnimParamType::Float}},
        {"less", AnimConditionOp::Less, true, {AnimParamType::Int, AnimParamType::Float}},
    };
    for (const OpInfo& o : ops)
        if (o.name == name) return &o;
    return nullptr;
}

void ReadParameters(AnimContentReader& r, const json& list, AnimControllerDef& def) {
    if (!r.IsArray(list, "/parameters")) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& p = list[i];
        std::string path = AnimContentReader::Join("/parameters", i);
        if (!r.IsObject(p, path)) continue;
        r.UnknownFields(p, path, {"name", "type", "default"});
        auto name = r.String(p, path, "name", true);
        auto typeName = r.String(p, path, "type", true);
        // Both fields are read before this test, so an entry lacking both gets both warnings in
        // one load.
        if (!name || !typeName) continue;
        auto type = ParamTypeFrom(*typeName);
        if (!type) {
            r.Warn(path + "/type", "unknown type '" + *typeName + "' (trigger, bool, int or float)");
            continue;
        }
        if (def.parameters.Find(*name).Valid()) {
            r.Warn(path + "/name", "parameter '" + *name + "' is already declared");
            continue;
        }
        // A default is passed on as a float whatever the type: true becomes 1, false becomes 0,
        // and an integer is converted.
        float value = 0;
        if (auto d = p.find("default"); d != p.end()) {
            bool isBool = *type == AnimParamType::Bool || *type == AnimParamType::Trigger;
            // For an int the way the number is written matters: 3 passes, while 3.0 is stored as a
            // floating-point number and is refused. Triggers take a bool, like bools.
            bool ok = isBool                        ? d->is_boolean()
                      : *type == AnimParamType::Int ? d->is_number_integer()
                                                    : d->is_number();
            if (!ok) {
                r.Warn(path + "/default", std::string("expected ") +
                                              (isBool                        ? "a bool"
                                               : *type == AnimParamType::Int ? "an integer"
                                                                             : "a number") +
                                              ", found " + AnimContentReader::Kind(*d));
            } else {
                value = isBool ? (d->get<bool>() ? 1.0f : 0.0f) : d->get<float>();
            }
        }
        // Also reached after a bad default, with the value left at 0. The parameter must still
        // exist, or each state and transition naming it would fail as well.
        def.parameters.Declare(*name, *type, value);
    }
}

// A float parameter named by member `key`; an invalid id (with a warning) if it is not one.
ParamId FloatParam(AnimContentReader& r, const json& obj, const std::string& path, const char* key,
                   const AnimControllerDef& def) {
    // The name is read as required, so a caller for whom the field is optional has to check that
    // it is there first, as ReadStates does for "speedParameter".
    auto name = r.String(obj, path, key, true);
    if (!name) return {};
    ParamId id = def.parameters.Find(*name);
    // The type is asked for only once the id is known to be valid; the order of the two tests
    // matters.
    if (!id.Valid() || def.parameters.Type(id) != AnimParamType::Float) {
        r.Warn(AnimContentReader::Join(path, key),
               id.Valid() ? "parameter '" + *name + "' is not a float" : "no parameter '" + *name + "'");
        return {};
    }
    return id;
}

std::shared_ptr<const AnimClip> ClipNamed(AnimContentReader& r, const json& obj, const std::string& path,
                                          const char* key) {
    auto name = r.String(obj, path, key, true);
    if (!name) return nullptr;
    // The clip is looked up once, at this moment. Loading another clip under the same name later
    // replaces the library's entry but not the one this controller was given.
    auto clip = r.lib.FindClip(*name);
    if (!clip) r.Warn(AnimContentReader::Join(path, key), "no clip '" + *name + "'");
    return clip;
}

void ReadStates(AnimContentReader& r, const json& list, AnimControllerDef& def) {
    if (!r.IsArray(list, "/states")) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& s = list[i];
        std::string path = AnimContentReader::Join("/states", i);
        if (!r.IsObject(s, path)) continue;
        r.UnknownFields(s, path, {"name", "clip", "blend", "speed", "speedParameter"});
        auto name = r.String(s, path, "name", true);
        if (!name) continue;
        // Transitions and the default state find states by name, so the first definition of a name
        // is kept and later ones are dropped.
        if (def.FindState(*name) >= 0) {
            r.Warn(path + "/name", "state '" + *name + "' is already defined");
            continue;
        }
        AnimState state;
        state.name = *name;
        state.hash = AnimHash(*name);
        state.speed = r.Number(s, path, "speed", false).value_or(1.0f);
        // A bad speed parameter leaves the state at its plain speed.
        if (s.contains("speedParameter")) state.speedParam = FloatParam(r, s, path, "speedParameter", def);
        if (s.contains("clip") && s.contains("blend")) {
            r.Warn(path, "a state has a \"clip\" or a \"blend\", not both; the blend is ignored");
        }
        // A missing clip is skipped: the state stays, so transitions keep working, and holds the
        // rest pose.
        if (s.contains("clip")) {
            // With both members present this branch wins, even if the named clip is not found: the
            // state then has no clip and does not fall back to its blend.
            state.clip = ClipNamed(r, s, path, "clip");
        } else if (auto b = s.find("blend"); b != s.end() && r.IsObject(*b, path + "/blend")) {
            std::string bp = path + "/blend";
            r.UnknownFields(*b, bp, {"parameter", "clips"});
            state.blendParam = FloatParam(r, *b, bp, "parameter", def);
            auto clips = b->find("clips");
            if (clips == b->end()) r.Warn(bp + "/clips", "missing");
            // Without its parameter a blend cannot choose: the state holds the rest pose.
            if (state.blendParam.Valid() && clips != b->end() && r.IsArray(*clips, bp + "/clips")) {
                for (std::size_t c = 0; c < clips->size(); ++c) {
                    std::string cp = AnimContentReader::Join(bp + "/clips", c);
                    const json& child = (*clips)[c];
                    if (!r.IsObject(child, cp)) continue;
                    r.UnknownFields(child, cp, {"clip", "threshold"});
                    auto clip = ClipNamed(r, child, cp, "clip");
                    auto threshold = r.Number(child, cp, "threshold", true);
                    // Clip and threshold are both read before this test, so one load reports
                    // problems with either. A child lacking one of them is left out and the others
                    // still form the blend.
                    if (!clip || !threshold) continue;
                    // Compares with the last child kept: thresholds 0, 2, 1, 3 keep 0, 2 and 3.
                    // Equal values are refused too, so neighbouring thresholds always differ.
                    if (!state.blend.empty() && *threshold <= state.blend.back().threshold) {
                        r.Warn(cp + "/threshold", "thresholds must increase");
                        continue;
                    }
                    state.blend.push_back({clip, *threshold});
                }
            }
        }
        def.states.push_back(std::move(state));
    }
}

bool ReadCondition(AnimContentReader& r, const json& c, const std::string& path, const AnimControllerDef& def,
                   AnimCondition& out) {
    // Fills `out` step by step and returns false after a warning as soon as something is wrong.
    // `out` may then be half filled, so the caller must not use it.
    if (!r.IsObject(c, path)) return false;
    r.UnknownFields(c, path, {"parameter", "op", "value"});
    auto name = r.String(c, path, "parameter", true);
    auto opName = r.String(c, path, "op", true);
    if (!name || !opName) return false;
    out.param = def.parameters.Find(*name);
    if (!out.param.Valid()) {
        r.Warn(path + "/parameter", "no parameter '" + *name + "'");
        return false;
    }
    const OpInfo* op = FindOp(*opName);
    if (!op) {
        r.Warn(path + "/op",
               "unknown op '" + *opName + "' (set, true, false, equals, notEquals, greater, less)");
        return false;
    }
    AnimParamType type = def.parameters.Type(out.param);
    // Stops an op from testing a type it has no meaning for, such as "set" on an int or "greater"
    // on a bool.
    if (std::find(op->types.begin(), op->types.end(), type) == op->types.end()) {
        r.Warn(path + "/op",
               "'" + *opName + "' does not apply to the " + AnimParamTypeName(type) + " '" + *name + "'");
        return false;
    }
    out.op = op->op;
    if (op->needsValue) {
        auto v = r.Number(c, path, "value", true);
        if (!v) return false;
        // Number has just found "value", so indexing the const object is valid here; on a missing
        // key it would be undefined. As with defaults, 3 passes for an int parameter and 3.0 does
        // not.
        if (type == AnimParamType::Int && !c["value"].is_number_integer()) {
            r.Warn(path + "/value", "expected an integer, found a number with a fraction");
            return false;
        }
        out.value = *v;
    } else if (c.contains("value")) {
        // A needless value is only reported. The condition is complete without it and is kept.
        r.Warn(path + "/value", "'" + *opName + "' takes no value");
    }
    return true;
}

void ReadTransitions(AnimContentReader& r, const json& list, AnimControllerDef& def) {
    if (!r.IsArray(list, "/transitions")) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& t = list[i];
        std::string path = AnimContentReader::Join("/transitions", i);
        if (!r.IsObject(t, path)) continue;
        r.UnknownFields(t, path, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
        auto from = r.String(t, path, "from", true);
        auto to = r.String(t, path, "to", true);
        if (!from || !to) continue;
        AnimTransition tr;
        // "*" is not looked up and leaves `from` as a new AnimTransition has it. A state named "*"
        // could therefore not be chosen as a source.
        if (*from != "*") {
            tr.from = def.FindState(*from);
            if (tr.from < 0) {
                r.Warn(path + "/from", "no state '" + *from + "'");
                continue;
            }
        }
        // State names become indices here, so the states must all be read before the transitions
        // and must not be reordered afterwards.
        tr.to = def.FindState(*to);
        if (tr.to < 0) {
            r.Warn(path + "/to", "no state '" + *to + "'");
            continue;
        }
        bool ok = true;
        if (auto conds = t.find("conditions"); conds != t.end()) {
            // Conditions of the wrong type drop the transition. Going on without them could leave
            // it firing on its exit time alone.
            if (!r.IsArray(*conds, path + "/conditions")) continue;
            // Stops after the first bad condition, so later ones are not checked. The bad one is
            // still appended, which does no harm because the whole transition is dropped below.
            for (std::size_t c = 0; c < conds->size() && ok; ++c) {
                AnimCondition cond;
                ok = ReadCondition(r, (*conds)[c], AnimContentReader::Join(path + "/conditions", c), def,
                                   cond);
                tr.conditions.push_back(cond);
            }
        }
        // A transition without one of its conditions would fire when it should not: skip it whole.
        if (!ok) continue;
        if (t.contains("exitTime")) {
            auto e = r.Number(t, path, "exitTime", true);
            // An unreadable exit time drops the transition too; keeping it would let it fire on
            // its conditions without waiting.
            if (!e) continue;
            tr.hasExitTime = true;
            tr.exitTime = *e;
        }
        // With neither of the two, nothing would hold the transition back.
        if (tr.conditions.empty() && !tr.hasExitTime) {
            r.Warn(path, "a transition needs a condition or an exit time");
            continue;
        }
        // A missing, wrongly typed or negative duration becomes 0: -0.5 is raised to 0 without a
        // warning.
        tr.duration = std::max(0.0f, r.Number(t, path, "duration", false).value_or(0.0f));
        tr.canTransitionToSelf = r.Bool(t, path, "canTransitionToSelf", false).value_or(false);
        // The flag on a transition with a named source is only reported; the transition is still
        // added.
        if (tr.canTransitionToSelf && tr.from != AnimTransition::kAnyState)
            r.Warn(path + "/canTransitionToSelf", "applies to any-state transitions only");
        def.AddTransition(std::move(tr));
    }
}

std::shared_ptr<AnimControllerDef> ReadController(AnimContentReader& r, const json& doc) {
    r.UnknownFields(doc, "", {"name", "parameters", "defaultState", "states", "transitions"});
    auto def = std::make_shared<AnimControllerDef>();
    def->name = r.String(doc, "", "name", false).value_or(StemOf(r.file));
    // Must come before ReadParameters, since assigning a new set later would throw away the
    // parameters already declared.
    def->parameters = AnimParameters(def->name);
    // The order of these steps is fixed: states look up parameters, and the default state and the
    // transitions look up states. The order of the members in the JSON does not matter, as each is
    // fetched by name.
    if (auto p = doc.find("parameters"); p != doc.end()) ReadParameters(r, *p, *def);
    if (auto s = doc.find("states"); s != doc.end()) ReadStates(r, *s, *def);
    // Also catches a missing "states" member, which the lookup above passes over without a
    // warning. From here on index 0 is a valid state.
    if (def->states.empty()) {
        r.Warn("/states", "a controller needs at least one state");
        return nullptr;
    }
    if (auto d = r.String(doc, "", "defaultState", false)) {
        def->defaultState = def->FindState(*d);
        // FindState has just stored a negative index, so it must be replaced before the definition
        // is used.
        if (def->defaultState < 0) {
            r.Warn("/defaultState", "no state '" + *d + "'; the first state is the default");
            def->defaultState = 0;
        }
    }
    if (auto t = doc.find("transitions"); t != doc.end()) ReadTransitions(r, *t, *def);
    return def;
}

template <typename Map, typename Item>
void Keep(Map& map, const std::string& name, const std::shared_ptr<Item>& item) {
    // Loading a name again replaces the entry. Whoever holds the old item through a shared pointer
    // keeps it unchanged.
    map.insert_or_assign(name, item);
}

template <typename Map>
auto FindIn(const Map& map, std::string_view name) -> typename Map::mapped_type {
    // Looks up by string_view without building a string, so the map type passed in must support
    // such a lookup, as an ordered map does with a transparent comparator.
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

// ---- The library ------------------------------------------------------------------------------

std::shared_ptr<const Skeleton> AnimLibrary::LoadSkeleton(std::string_view text,
                                                          const std::string& fileName) {
    AnimContentReader r(*this, fileName);
    auto doc = r.Parse(text);
    if (!doc) return nullptr;
    auto skeleton = ReadSkeleton(r, *doc);
    // ReadSkeleton always returns an object, so a failed read shows as zero bones and not as null.
    // Nothing is stored in that case, and an earlier skeleton of the same name stays.
    if (skeleton->BoneCount() == 0) {
        r.Warn("/bones", "a skeleton needs at least one bone");
        return nullptr;
    }
    Keep(skeletons, skeleton->name, skeleton);
    return skeleton;
}

std::shared_ptr<const AnimClip> AnimLibrary::LoadClip(std::string_view text, const std::string& fileName) {
    AnimContentReader r(*this, fileName);
    auto doc = r.Parse(text);
    if (!doc) return nullptr;
    auto clip = ReadClip(r, *doc);
    if (!clip) return nullptr;
    Keep(clips, clip->name, clip);
    // Remembered so that CheckBones, which runs after loading, can name the file in its warnings.
    // It is replaced together with the clip when the name is loaded again.
    clipFiles.insert_or_assign(clip->name, fileName);
    return clip;
}

std::shared_ptr<const AnimControllerDef> AnimLibrary::LoadController(std::string_view text,
                                                                     const std::string& fileName) {
    AnimContentReader r(*this, fileName);
    auto doc = r.Parse(text);
    if (!doc) return nullptr;
    auto def = ReadController(r, *doc);
    if (!def) return nullptr;
    Keep(controllers, def->name, def);
    return def;
}

std::shared_ptr<const Skeleton> AnimLibrary::FindSkeleton(std::string_view name) const {
    return FindIn(skeletons, name);
}
std::shared_ptr<const AnimClip> AnimLibrary::FindClip(std::string_view name) const {
    return FindIn(clips, name);
}
std::shared_ptr<const AnimControllerDef> AnimLibrary::FindController(std::string_view name) const {
    return FindIn(controllers, name);
}

int AnimLibrary::CheckBones(const Skeleton& skeleton) {
    int missing = 0;
    for (const auto& [name, clip] : clips) {
        auto file = clipFiles.find(name);
        // A clip with no recorded file is reported under its own name.
        AnimContentReader r(*this, file == clipFiles.end() ? name : file->second);
        // Built only for its list of missing bones and discarded after each clip.
        ClipBinding binding(*clip, skeleton);
        for (const std::string& bone : binding.MissingBones()) {
            r.Warn("/tracks/" + bone, "skeleton '" + skeleton.name + "' has no bone '" + bone + "'");
            // Counts bones per clip: one bone missing from three clips adds 3 here and 3 to the
            // library's problem count.
            ++missing;
        }
    }
    return missing;
}

bool AnimLibrary::LoadFolder(const std::filesystem::path& dir) {
    int before = problems;
    auto loadAll = [&](const char* sub, auto load) {
        std::filesystem::path folder = dir / sub;
        std::error_code ec;
        // A missing subfolder is not a problem, so a folder may hold just some kinds of content.
        // The error code form makes a failed check read as "not a directory" instead of throwing.
        if (!std::filesystem::is_directory(folder, ec)) return;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
        // Directory order is unspecified. Sorting fixes which of two files with the same content
        // name wins: the later path, as it replaces the earlier one.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // For the folder "content/anim" a clip is labelled "anim/clips/run.json", with forward
            // slashes on every platform.
            std::string label = (dir.filename() / sub / file.filename()).generic_string();
            std::ifstream in(file, std::ios::binary);
            if (!in.is_open()) {
                ++problems;
                Log::Warning("content", label + ": cannot read the file");
                // One unreadable file is counted and skipped; the others still load.
                continue;
            }
            std::stringstream text;
            text << in.rdbuf();
            (this->*load)(text.str(), label);
        }
    };
    // Clips must come before controllers, whose states look them up while being read. Skeletons
    // depend on neither.
    loadAll("skeletons", &AnimLibrary::LoadSkeleton);
    loadAll("clips", &AnimLibrary::LoadClip);
    loadAll("controllers", &AnimLibrary::LoadController);
    // Only problems from this call matter: with 3 before and 3 after, the result is true. A folder
    // with none of the three subfolders also gives true.
    return problems == before;
}

}  // namespace eng
