#pragma once
// The parameter store of an animation controller: triggers, bools, ints and floats, declared with
// defaults. The game sets them by name; a controller resolves names to ParamIds once and reads by
// index afterwards. Setting or reading an unknown name, or a name of another type, logs one warning
// per name (tag "anim") that names the controller and the parameter, and is otherwise ignored
// (getters return false / 0).
// A trigger is a bool that stays set until a transition consumes it or ResetTrigger clears it.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class AnimParamType { Trigger, Bool, Int, Float };

const char* AnimParamTypeName(AnimParamType type);

struct ParamId {
    int index = -1;
    bool Valid() const { return index >= 0; }
    bool operator==(const ParamId&) const = default;
};

class AnimParameters {
public:
    AnimParameters() = default;
    // `owner` names the controller in warnings.
    explicit AnimParameters(std::string owner) : owner(std::move(owner)) {}

    // Declares a parameter; the default of a bool or trigger is `defaultValue != 0`, of an int its
    // value rounded. Returns the existing id for a repeated name of the same type, an invalid id for
    // one of another type.
    ParamId Declare(std::string_view name, AnimParamType type, float defaultValue = 0);

    // The id of a parameter, or an invalid id; never warns.
    ParamId Find(std::string_view name) const;
    int Count() const { return static_cast<int>(slots.size()); }
    const std::string& Name(ParamId id) const { return slots[id.index].name; }
    AnimParamType Type(ParamId id) const { return slots[id.index].type; }
    const std::string& Owner() const { return owner; }

    void SetTrigger(std::string_view name) { SetTrigger(Lookup(name, AnimParamType::Trigger)); }
    void ResetTrigger(std::string_view name) { ResetTrigger(Lookup(name, AnimParamType::Trigger)); }
    void SetBool(std::string_view name, bool value) { SetBool(Lookup(name, AnimParamType::Bool), value); }
    void SetInteger(std::string_view name, int value) { SetInteger(Lookup(name, AnimParamType::Int), value); }
    void SetFloat(std::string_view name, float value) { SetFloat(Lookup(name, AnimParamType::Float), value); }
    bool GetTrigger(std::string_view name) const { return GetTrigger(Lookup(name, AnimParamType::Trigger)); }
    bool GetBool(std::string_view name) const { return GetBool(Lookup(name, AnimParamType::Bool)); }
    int GetInteger(std::string_view name) const { return GetInteger(Lookup(name, AnimParamType::Int)); }
    float GetFloat(std::string_view name) const { return GetFloat(Lookup(name, AnimParamType::Float)); }

    // By id: an invalid id is ignored (its name was already warned about when it was resolved).
    void SetTrigger(ParamId id) { Set(id, 1); }
    void ResetTrigger(ParamId id) { Set(id, 0); }
    void SetBool(ParamId id, bool value) { Set(id, value ? 1.0f : 0.0f); }
    void SetInteger(ParamId id, int value) { Set(id, static_cast<float>(value)); }
    void SetFloat(ParamId id, float value) { Set(id, value); }
    bool GetTrigger(ParamId id) const { return Value(id) != 0; }
    bool GetBool(ParamId id) const { return Value(id) != 0; }
    int GetInteger(ParamId id) const { return static_cast<int>(Value(id)); }
    float GetFloat(ParamId id) const { return Value(id); }

    // The id of `name` if it is a parameter of `type`; otherwise a warning (once per name) and an
    // invalid id. Resolve once, then use the id every frame.
    ParamId Lookup(std::string_view name, AnimParamType type) const;

    void ResetToDefaults();

private:
    struct Slot {
        std::string name;
        std::uint32_t hash = 0;
        AnimParamType type = AnimParamType::Float;
        float defaultValue = 0;
        float value = 0;  // ints are stored exactly up to 2^24, far beyond any pose index
    };

    void Set(ParamId id, float v) {
        if (id.Valid()) slots[id.index].value = v;
    }
    float Value(ParamId id) const { return id.Valid() ? slots[id.index].value : 0.0f; }

    std::string owner;
    std::vector<Slot> slots;
    mutable std::vector<std::string> warned;
};

}  // namespace eng
