/*
 * Keeps an animation controller's parameters as floats in a list of slots and turns names into
 * slot indices. Declare appends a slot and no code removes one, so an index once handed out stays
 * good for the life of the store. Find searches silently; Lookup adds the type check and the
 * warning.
 */
#include "platform/anim/AnimParameters.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimHash.h"
#include "platform/core/Log.h"

namespace eng {

const char* AnimParamTypeName(AnimParamType type) {
    switch (type) {
        case AnimParamType::Trigger:
            return "trigger";
        case AnimParamType::Bool:
            return "bool";
        case AnimParamType::Int:
            return "int";
        case AnimParamType::Float:
            return "float";
    }
    return "?";
}

namespace {
// Applied to defaults in Declare: a bool given 0.5 becomes 1, an int given 2.5 becomes 3, since
// std::round moves halves away from zero.
float Normalize(AnimParamType type, float v) {
    switch (type) {
        case AnimParamType::Trigger:
        case AnimParamType::Bool:
            return v != 0 ? 1.0f : 0.0f;
        case AnimParamType::Int:
            return std::round(v);
        case AnimParamType::Float:
            return v;
    }
    return v;
}
std::string WithArticle(AnimParamType type) {
    return std::string(type == AnimParamType::Int ? "an " : "a ") + AnimParamTypeName(type);
}
}  // namespace

ParamId AnimParameters::Declare(std::string_view name, AnimParamType type, float defaultValue) {
    if (ParamId existing = Find(name); existing.Valid())
        return slots[existing.index].type == type ? existing : ParamId{};
    float v = Normalize(type, defaultValue);
    slots.push_back({std::string(name), AnimHash(name), type, v, v});
    return {Count() - 1};
}

ParamId AnimParameters::Find(std::string_view name) const {
    std::uint32_t h = AnimHash(name);
    for (int i = 0; i < Count(); ++i)
        if (slots[i].hash == h && slots[i].name == name) return {i};
    return {};
}

ParamId AnimParameters::Lookup(std::string_view name, AnimParamType type) const {
    ParamId id = Find(name);
    if (id.Valid() && slots[id.index].type == type) return id;
    // Keyed by name alone, so a name asked for under two wrong types is reported only the first
    // time.
    if (std::find(warned.begin(), warned.end(), name) == warned.end()) {
        warned.emplace_back(name);
        std::string text = "controller '" + owner + "': ";
        if (id.Valid()) {
            text += "parameter '" + std::string(name) + "' is " + WithArticle(slots[id.index].type) +
                    ", not " + WithArticle(type);
        } else {
            text +=
                "unknown " + std::string(AnimParamTypeName(type)) + " parameter '" + std::string(name) + "'";
        }
        Log::Warning("anim", text);
    }
    return {};
}

void AnimParameters::ResetToDefaults() {
    for (Slot& s : slots) s.value = s.defaultValue;
}

}  // namespace eng
