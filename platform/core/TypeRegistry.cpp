/*
 * Keeps the table of described types and turns JSON content into their fields and back. The
 * FieldCodec specialisations check plain values and store them at once. References by id go
 * through LoadContext::Defer and get their targets when ResolveAll runs, so the fields they fill
 * must keep their addresses until then. An id is looked up from the scope its reference was read
 * in, then outwards. A reader that fails returns false with a message in error, but ReadList and
 * the call list reader warn about a bad entry and go on with the rest.
 */
#include "platform/core/TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace eng {

namespace {
// Made on first use, so a registration that runs during static initialisation finds the map ready.
// The map holds bare pointers: a registered TypeDesc must outlive its use. std::less<> lets a
// string_view be looked up without building a string.
std::map<std::string, const TypeDesc*, std::less<>>& Types() {
    static std::map<std::string, const TypeDesc*, std::less<>> types;
    return types;
}
}  // namespace

const TypeDesc* TypeRegistry::Find(std::string_view name) {
    auto& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

const std::map<std::string, const TypeDesc*, std::less<>>& TypeRegistry::All() {
    return Types();
}

// Keeps names and types one to one: a name held by another TypeDesc is refused, and so is a second
// name for a TypeDesc that has one. Registering the same pair again returns true and changes
// nothing, since emplace leaves an existing entry alone.
bool TypeRegistry::Register(TypeDesc& desc, const char* name) {
    auto& types = Types();
    auto taken = types.find(std::string_view(name));
    if (taken != types.end() && taken->second != &desc) {
        Log::Warning("content", std::string("the type name \"") + name +
                                    "\" is registered already; a second type under it is ignored");
        return false;
    }
    if (!desc.name.empty() && desc.name != name) {
        Log::Warning("content", "the type \"" + desc.name + "\" is registered already; its second name \"" +
                                    name + "\" is ignored");
        return false;
    }
    desc.name = name;
    types.emplace(desc.name, &desc);
    return true;
}

const FieldDesc* TypeDesc::FindField(std::string_view fieldName) const {
    for (const FieldDesc& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

// A resolved CallList keeps the pointer returned here, so a type's methods must stay in place once
// content has been loaded against it.
const MethodDesc* TypeDesc::FindMethod(std::string_view methodName) const {
    for (const MethodDesc& m : methods)
        if (m.name == methodName) return &m;
    return nullptr;
}

// Wording for the "found ..." half of the error messages, article included. Signed and unsigned
// integers read the same, while a float is "a number", so 2.5 given to an int field yields
// "expected an integer, found a number".
std::string JsonTypeName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

namespace {

// Checks the range before converting, because get<T>() alone would wrap: 300 read as an unsigned
// char would become 44. v must already be known to hold an integer.
template <typename T>
bool ReadFittingInteger(const nlohmann::json& v, T& out, std::string& error) {
    using Limits = std::numeric_limits<T>;
    bool fits = false;
    // An unsigned value can exceed INT64_MAX, so it is compared as 64-bit unsigned; it cannot be
    // negative and needs no lower check.
    if (v.is_number_unsigned()) {
        fits = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
    } else {
        const std::int64_t i = v.get<std::int64_t>();
        // For a 64-bit unsigned T the maximum does not fit std::int64_t and would turn negative in
        // the cast, so the upper check is skipped; no std::int64_t can exceed that maximum anyway.
        // The lower check still refuses -1, as the minimum of such a T is 0.
        fits = i >= static_cast<std::int64_t>(Limits::min()) &&
               (static_cast<std::uint64_t>(Limits::max()) > static_cast<std::uint64_t>(INT64_MAX) ||
                i <= static_cast<std::int64_t>(Limits::max()));
    }
    if (!fits) {
        error = "the number " + v.dump() + " is outside " + std::to_string(Limits::min()) + ".." +
                std::to_string(Limits::max());
        return false;
    }
    out = v.get<T>();
    return true;
}

template <typename T>
bool ReadFittingFloat(const nlohmann::json& v, T& out, std::string& error) {
    const double d = v.get<double>();
    // Tested as a double, before the cast, because converting a value beyond T's range is
    // undefined. 1e39 is refused for a float, whose largest value is about 3.4e38; a value that
    // merely loses precision passes.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
        error =
            "the number " + v.dump() + " is too large for a " + std::to_string(sizeof(T) * 8) + "-bit float";
        return false;
    }
    out = static_cast<T>(d);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- codecs of plain values

bool FieldCodec<bool>::Read(bool& out, const nlohmann::json& v, LoadContext&, std::string& error) {
    if (!v.is_boolean()) return error = "expected true or false, found " + JsonTypeName(v), false;
    out = v.get<bool>();
    return true;
}
void FieldCodec<bool>::Write(const bool& value, nlohmann::json& out) {
    out = value;
}

// Integers are strict and floats lenient: 2.0 is refused for an int, because JSON holds it as a
// float, while 2 is accepted for a float. bool is kept out of this specialisation and has its own,
// so true is never read as 1, nor 1 as true.
template <typename T>
bool FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>::Read(
    T& out, const nlohmann::json& v, LoadContext&, std::string& error) {
    if constexpr (std::is_integral_v<T>) {
        if (!v.is_number_integer()) return error = "expected an integer, found " + JsonTypeName(v), false;
        return ReadFittingInteger(v, out, error);
    } else {
        if (!v.is_number()) return error = "expected a number, found " + JsonTypeName(v), false;
        return ReadFittingFloat(v, out, error);
    }
}
template <typename T>
void FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>::Write(
    const T& value, nlohmann::json& out) {
    out = value;
}

// The member definitions above are in this .cpp, so other translation units can link only against
// the instantiations listed here. A field of a further arithmetic type needs its own line.
template struct FieldCodec<char>;
template struct FieldCodec<signed char>;
template struct FieldCodec<unsigned char>;
template struct FieldCodec<short>;
template struct FieldCodec<unsigned short>;
template struct FieldCodec<int>;
template struct FieldCodec<unsigned>;
template struct FieldCodec<long>;
template struct FieldCodec<unsigned long>;
template struct FieldCodec<long long>;
template struct FieldCodec<unsigned long long>;
template struct FieldCodec<float>;
template struct FieldCodec<double>;

bool FieldCodec<std::string>::Read(std::string& out, const nlohmann::json& v, LoadContext&,
                                   std::string& error) {
    if (!v.is_string()) return error = "expected a string, found " + JsonTypeName(v), false;
    out = v.get<std::string>();
    return true;
}
void FieldCodec<std::string>::Write(const std::string& value, nlohmann::json& out) {
    out = value;
}

// The numbers go into a local array first, so a bad third number leaves out untouched.
bool FieldCodec<Vec3>::Read(Vec3& out, const nlohmann::json& v, LoadContext&, std::string& error) {
    float f[3];
    if (!ReadFloats(v, f, 3, error)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}
void FieldCodec<Vec3>::Write(const Vec3& value, nlohmann::json& out) {
    out = {value.x, value.y, value.z};
}

// Content gives a rotation as three Euler angles, not four quaternion components. Write derives
// angles from the quaternion again, so they need not be the same three numbers that were read.
bool FieldCodec<Quat>::Read(Quat& out, const nlohmann::json& v, LoadContext&, std::string& error) {
    float f[3];
    if (!ReadFloats(v, f, 3, error)) return false;
    out = Quat::Euler(f[0], f[1], f[2]);
    return true;
}
void FieldCodec<Quat>::Write(const Quat& value, nlohmann::json& out) {
    Vec3 e = value.EulerAngles();
    out = {e.x, e.y, e.z};
}

void FieldCodec<Color>::Write(const Color& value, nlohmann::json& out) {
    out = {value.r, value.g, value.b, value.a};
}

void FieldCodec<LayerMask>::Write(const LayerMask& value, nlohmann::json& out) {
    out = value.bits;
}

void FieldCodec<TemplateRef>::Write(const TemplateRef& value, nlohmann::json& out) {
    out = value.name;
}

// The output is the number of calls, not a list of their targets and methods.
void FieldCodec<CallList>::Write(const CallList& value, nlohmann::json& out) {
    out = static_cast<int>(value.calls.size());
}

// Calls run in list order. An entry that could not be read or resolved keeps its place with null
// pointers and is passed over.
void CallList::Invoke() const {
    for (const Call& c : calls)
        if (c.method && c.self) c.method->call(c.self);
}

// Accepts a name, matched exactly, or the index itself; names[i] belongs to value i. With three
// names, 2 is accepted and 3 gives "expected a value 0..2, found 3". out changes only on success.
bool ReadEnumIndex(int& out, const char* const* names, int count, const nlohmann::json& v,
                   std::string& error) {
    if (v.is_number_integer()) {
        long long i = v.get<long long>();
        if (i < 0 || i >= count)
            return error = "expected a value 0.." + std::to_string(count - 1) + ", found " + v.dump(), false;
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        for (int i = 0; i < count; ++i)
            if (s == names[i]) {
                out = i;
                return true;
            }
        error = "unknown value \"" + s + "\"";
        return false;
    }
    error = "expected a name or a number, found " + JsonTypeName(v);
    return false;
}

// An index without a name is written as the bare number, which also keeps names from being read
// out of bounds.
void WriteEnumIndex(int index, const char* const* names, int count, nlohmann::json& out) {
    if (index >= 0 && index < count)
        out = names[index];
    else
        out = index;
}

// The list must have exactly count entries: [1, 2] for a Vec3 gives "expected a list of 3 numbers,
// found a list of 2". On failure out may already hold the entries before the bad one.
bool ReadFloats(const nlohmann::json& v, float* out, int count, std::string& error) {
    if (!v.is_array() || static_cast<int>(v.size()) != count) {
        error = "expected a list of " + std::to_string(count) + " numbers, found " + JsonTypeName(v);
        if (v.is_array()) error += " of " + std::to_string(v.size());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!v[static_cast<size_t>(i)].is_number()) {
            error = "expected a number at index " + std::to_string(i) + ", found " +
                    JsonTypeName(v[static_cast<size_t>(i)]);
            return false;
        }
        if (!ReadFittingFloat(v[static_cast<size_t>(i)], out[i], error)) {
            error = "at index " + std::to_string(i) + ": " + error;
            return false;
        }
    }
    return true;
}

bool FieldCodec<Color>::Read(Color& out, const nlohmann::json& v, LoadContext&, std::string& error) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Every digit checked: stoi alone would read "#1G0000" as "#010000".
        bool hexDigits = std::all_of(s.begin() + (s.empty() ? 0 : 1), s.end(), [](char ch) {
            return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
        });
        // Seven characters are '#' and three pairs of digits; nine add a pair for alpha. The size
        // test also turns away an empty string and a lone '#', for which hexDigits is true because
        // there was no digit to check.
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) && hexDigits) {
            // Turns the pair at a position into 0..1. In "#FF8000", hex(1) is 255/255 = 1, hex(3)
            // is 128/255, about 0.502, and hex(5) is 0; without a fourth pair alpha is 1.
            auto hex = [&](size_t at) {
                return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
            };
            try {
                out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                return true;
            } catch (...) {
            }
        }
        error = "expected a colour \"#RRGGBB\" or [r, g, b, a], found \"" + s + "\"";
        return false;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1 and keeps that value when the list has only three numbers.
        float f[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return error = "expected numbers in the colour", false;
            f[i] = v[i].get<float>();
        }
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    error = "expected a colour \"#RRGGBB\" or [r, g, b, a], found " + JsonTypeName(v);
    return false;
}

bool FieldCodec<LayerMask>::Read(LayerMask& out, const nlohmann::json& v, LoadContext& ctx,
                                 std::string& error) {
    // A number on its own is the mask itself, so 5 sets layers 0 and 2. Inside a list a number is
    // a layer index, so [5] sets bit 5 and gives 32.
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<long long>() >= 0)) {
        out.bits = static_cast<std::uint32_t>(v.get<long long>());
        return true;
    }
    if (!v.is_array()) return error = "expected a list of layer names, found " + JsonTypeName(v), false;
    out.bits = 0;
    for (auto& name : v) {
        int layer = name.is_string() ? ctx.library.LayerIndex(name.get<std::string>())
                                     : (name.is_number_integer() ? name.get<int>() : -1);
        // Shifting a 32-bit value by more than 31 is undefined, so the range is checked first. An
        // entry that is neither a string nor an integer arrives here as -1 and gets the same
        // message.
        if (layer < 0 || layer > 31) {
            error = "unknown layer " + name.dump();
            return false;
        }
        out.bits |= 1u << layer;
    }
    return true;
}

// Looked up at once, not deferred, so the library must be able to find the template while the
// field is being read. A name that is not found stays in out.name with a null tree, and the
// reference tests false. The general message is used only if FindTemplate gave none of its own.
bool FieldCodec<TemplateRef>::Read(TemplateRef& out, const nlohmann::json& v, LoadContext& ctx,
                                   std::string& error) {
    if (v.is_null()) return out = {}, true;
    if (!v.is_string()) return error = "expected a template name, found " + JsonTypeName(v), false;
    out.name = v.get<std::string>();
    out.tree = ctx.library.FindTemplate(out.name, error);
    if (!out.tree && error.empty()) error = "no template \"" + out.name + "\"";
    return out.tree != nullptr;
}

bool FieldCodec<CallList>::Read(CallList& out, const nlohmann::json& v, LoadContext& ctx,
                                std::string& error) {
    if (!v.is_array()) return error = "expected a list of calls, found " + JsonTypeName(v), false;
    // Sized before any resolver exists, since each one writes its result to calls[i]. An entry
    // skipped below stays empty, so the later indices still match the JSON list.
    out.calls.assign(v.size(), {});
    std::string base = ctx.path;
    for (size_t i = 0; i < v.size(); ++i) {
        ctx.path = base + "/" + std::to_string(i);
        const auto& call = v[i];
        if (!call.is_object() || !call["target"].is_string() || !call["method"].is_string()) {
            ctx.Warn(ctx.path, "expected {\"target\": \"#id\", \"method\": \"Name\"}");
            continue;
        }
        std::string target = call["target"].get<std::string>();
        std::string method = call["method"].get<std::string>();
        // The resolver keeps the address of the CallList and an index, so the CallList itself must
        // not move or be destroyed before ResolveAll has run.
        CallList* list = &out;
        ctx.Defer([list, i, target, method](LoadContext& c) -> std::string {
            std::string err;
            Object* object = nullptr;
            Component* comp = ResolveComponentRef(c, target, err, &object);
            if (!err.empty()) return err;
            // A target that names a component by its id is the only candidate: if it lacks the
            // method, the call fails below and its neighbours on the object are not tried.
            if (!comp && object) {
                // An object target: the first of its components with that operation.
                for (Component* candidate : object->Components())
                    if (TypeRegistry::Find(candidate->TypeName()) &&
                        TypeRegistry::Find(candidate->TypeName())->FindMethod(method)) {
                        comp = candidate;
                        break;
                    }
            }
            if (!comp) return "no component with the operation \"" + method + "\" at \"" + target + "\"";
            const TypeDesc* desc = TypeRegistry::Find(comp->TypeName());
            const MethodDesc* m = desc ? desc->FindMethod(method) : nullptr;
            if (!m) return comp->TypeName() + " has no operation \"" + method + "\"";
            // fromComponent gives the self pointer that Invoke hands to method->call. The
            // Component pointer is not used for that, as a base class need not sit at the start of
            // the object.
            list->calls[i] = {comp, m, desc->fromComponent(comp)};
            return {};
        });
    }
    ctx.path = base;
    return true;
}

// Null clears the field now. A reference leaves it as it was until ResolveAll, which stores the
// object found, or null along with a warning.
bool FieldCodec<Object*>::Read(Object*& out, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
    if (v.is_null()) return out = nullptr, true;
    if (!v.is_string()) return error = "expected a reference \"#id\", found " + JsonTypeName(v), false;
    std::string ref = v.get<std::string>();
    Object** slot = &out;
    ctx.Defer([slot, ref](LoadContext& c) {
        std::string err;
        *slot = ResolveObjectRef(c, ref, err);
        return err;
    });
    return true;
}

void FieldCodec<Object*>::Write(Object* const& value, nlohmann::json& out) {
    out = value ? nlohmann::json("#" + value->Name()) : nlohmann::json();
}

// ---------------------------------------------------------------- references, lists and records

bool ReadComponentRef(void* slot, const nlohmann::json& v, LoadContext& ctx, std::string& error,
                      bool (*matches)(Component*), void (*assign)(void* slot, Component* c)) {
    if (v.is_null()) return assign(slot, nullptr), true;
    if (!v.is_string()) return error = "expected a reference \"#id\", found " + JsonTypeName(v), false;
    std::string ref = v.get<std::string>();
    // The slot is untyped so that one function serves every component type: matches tests for the
    // wanted type and assign stores through the slot as that type. The slot must stay valid until
    // ResolveAll. A reference that resolves to nothing leaves it as it was; a component of the
    // wrong type sets it to null.
    ctx.Defer([slot, ref, matches, assign](LoadContext& c) -> std::string {
        std::string err;
        Object* object = nullptr;
        Component* comp = ResolveComponentRef(c, ref, err, &object);
        if (!err.empty()) return err;
        if (comp) {
            if (!matches(comp)) {
                assign(slot, nullptr);
                return "\"" + ref + "\" is a " + comp->TypeName() + ", not the expected component";
            }
            assign(slot, comp);
            return {};
        }
        // The reference named an object, so its first component of the wanted type is taken. To
        // reach a second one of that type, the reference must name the component's own id.
        Component* found = object ? FindComponentOn(object, matches) : nullptr;
        assign(slot, found);
        if (!found) return "the object \"" + ref + "\" has no component of the expected type";
        return {};
    });
    return true;
}

void WriteComponentRef(const Component* c, nlohmann::json& out) {
    // Tells only set from unset: the text is the same for every component.
    out = c ? nlohmann::json("#component") : nlohmann::json();
}

bool ReadAssetRef(void* slot, const nlohmann::json& v, LoadContext& ctx, std::string& error,
                  bool (*matches)(Asset*), void (*assign)(void* slot, Asset* a)) {
    if (v.is_null()) return assign(slot, nullptr), true;
    if (!v.is_string()) return error = "expected an asset path, found " + JsonTypeName(v), false;
    // Loaded now, not deferred, because an asset is named by its path and not by an id in the
    // file. A failed load leaves the slot as it was; an asset of the wrong type sets it to null.
    Asset* a = LoadAssetRef(ctx, v.get<std::string>(), error);
    if (!a) return false;
    if (!matches(a)) {
        assign(slot, nullptr);
        return error = "the asset \"" + v.get<std::string>() + "\" is not of the expected type", false;
    }
    assign(slot, a);
    return true;
}

void WriteAssetRef(const Asset* a, nlohmann::json& out) {
    out = a ? nlohmann::json(a->AssetPath()) : nlohmann::json();
}

bool ReadList(void* list, const ListAccess& access, const nlohmann::json& v, LoadContext& ctx,
              std::string& error) {
    if (!v.is_array()) return error = "expected a list, found " + JsonTypeName(v), false;
    // The full size is set before any element is read. Elements can hand their addresses to
    // deferred resolvers, and growing the list between reads could move them.
    access.resize(list, v.size());
    std::string base = ctx.path;
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        ctx.path = base + "/" + std::to_string(i);
        std::string err;
        if (!access.readAt(list, i, v[i], ctx, err)) {
            ctx.Warn(ctx.path, err);
            ok = false;
        }
    }
    ctx.path = base;
    // Each bad element has had a warning with its own path, so the list counts as read and the
    // caller has nothing more to report.
    if (!ok) error.clear();
    return true;
}

void WriteList(const void* list, const ListAccess& access, nlohmann::json& out) {
    out = nlohmann::json::array();
    for (size_t i = 0, n = access.size(list); i < n; ++i) {
        nlohmann::json entry;
        access.writeAt(list, i, entry);
        out.push_back(std::move(entry));
    }
}

void WriteRecord(const TypeDesc& desc, const void* self, nlohmann::json& out) {
    out = nlohmann::json::object();
    // out[f.name] adds the key with a null value and f.write then fills it, so each field has a
    // key in the result.
    for (const FieldDesc& f : desc.fields) f.write(self, out[f.name]);
}

// ---------------------------------------------------------------- load context

void LoadContext::Warn(const std::string& where, const std::string& what) {
    // An empty where means the root of the file and is shown as "/". Entry 1 of a list at "/items"
    // is shown as "/items/1".
    ++warnings;
    Log::Warning("content", file + ": " + (where.empty() ? "/" : where) + ": " + what);
}

void LoadContext::ResolveAll() {
    // Resolvers may add more (a call list inside a record); walk by index.
    int scopeBefore = currentScope;
    for (size_t i = 0; i < deferred.size(); ++i) {
        path = deferred[i].path;
        // Ids are looked up from the scope the reference was read in, not from the one open when
        // ResolveAll is called.
        currentScope = deferred[i].scope;
        // Copied out because a resolver that defers more can make the vector reallocate, which
        // would destroy the function while it runs.
        auto resolve = deferred[i].resolve;
        std::string error = resolve(*this);
        if (!error.empty()) Warn(deferred[i].path, error);
    }
    deferred.clear();
    currentScope = scopeBefore;
}

// Opens a scope inside the current one and returns the index of the previous scope, which the
// caller puts back into currentScope to leave. The new scope stays in the vector after that,
// because deferred references still name it by index.
int LoadContext::PushScope() {
    int previous = currentScope;
    scopes.push_back(Scope{previous, {}, {}});
    currentScope = static_cast<int>(scopes.size()) - 1;
    return previous;
}

// Objects and components share one set of ids within a scope; a taken id returns false and keeps
// its first holder. Only the current scope is checked, so an inner scope may reuse an outer id and
// hides it. currentScope must be the index of an existing scope.
bool LoadContext::AddObjectId(const std::string& id, Object* o) {
    Scope& scope = scopes[static_cast<size_t>(currentScope)];
    if (scope.objects.count(id) || scope.components.count(id)) return false;
    scope.objects[id] = o;
    return true;
}

bool LoadContext::AddComponentId(const std::string& id, Component* c) {
    Scope& scope = scopes[static_cast<size_t>(currentScope)];
    if (scope.objects.count(id) || scope.components.count(id)) return false;
    scope.components[id] = c;
    return true;
}

// Cuts at the first slash: "#door/hinge/pin" gives the id "door" and the child path "hinge/pin".
// "#door" and "#door/" both give an empty child path, meaning the object itself.
static bool SplitRef(const std::string& ref, std::string& id, std::string& childPath, std::string& error) {
    if (ref.size() < 2 || ref[0] != '#') {
        error = "expected a reference \"#id\", found \"" + ref + "\"";
        return false;
    }
    size_t slash = ref.find('/');
    id = ref.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    childPath = slash == std::string::npos ? "" : ref.substr(slash + 1);
    return true;
}

Object* LoadContext::FindObject(const std::string& ref, std::string& error) const {
    std::string id, childPath;
    if (!SplitRef(ref, id, childPath, error)) return nullptr;
    Object* o = nullptr;
    // Goes from the innermost scope outwards and stops at the first match, so the nearest holder
    // of an id wins. The id of a component stands for the object it is on.
    for (int s = currentScope; s >= 0 && !o; s = scopes[static_cast<size_t>(s)].parent) {
        const Scope& scope = scopes[static_cast<size_t>(s)];
        if (auto it = scope.objects.find(id); it != scope.objects.end())
            o = it->second;
        else if (auto c = scope.components.find(id); c != scope.components.end())
            o = &c->second->GetObject();
    }
    if (!o) {
        error = "no object or component with the id \"" + id + "\" in this file";
        return nullptr;
    }
    if (!childPath.empty()) {
        Object* child = o->Find(childPath);
        if (!child) {
            error = "no object \"" + childPath + "\" below \"#" + id + "\"";
            return nullptr;
        }
        o = child;
    }
    return o;
}

Component* LoadContext::FindComponentById(const std::string& id) const {
    for (int s = currentScope; s >= 0; s = scopes[static_cast<size_t>(s)].parent) {
        const Scope& scope = scopes[static_cast<size_t>(s)];
        if (auto it = scope.components.find(id); it != scope.components.end()) return it->second;
        // An object with this id in a nearer scope hides a component with the same id further out,
        // which matches the order FindObject searches in.
        if (scope.objects.count(id)) return nullptr;
    }
    return nullptr;
}

Object* ResolveObjectRef(LoadContext& ctx, const std::string& ref, std::string& error) {
    return ctx.FindObject(ref, error);
}

// Has three outcomes, to be checked in this order: error is set and nothing was found; a component
// is returned because its id was named without a child path; or null is returned and *objectOut is
// the object, leaving the choice of component to the caller. "#id/child" always leads to an
// object, even if the id is a component's.
Component* ResolveComponentRef(LoadContext& ctx, const std::string& ref, std::string& error,
                               Object** objectOut) {
    *objectOut = nullptr;
    std::string id, childPath;
    if (!SplitRef(ref, id, childPath, error)) return nullptr;
    if (childPath.empty())
        if (Component* c = ctx.FindComponentById(id)) return c;
    *objectOut = ctx.FindObject(ref, error);
    return nullptr;
}

// Takes the first match in the order of Components(), so that order decides between several
// components of one type.
Component* FindComponentOn(Object* object, bool (*match)(Component*)) {
    for (Component* c : object->Components())
        if (match(c)) return c;
    return nullptr;
}

Asset* LoadAssetRef(LoadContext& ctx, const std::string& path, std::string& error) {
    return ctx.library.LoadAsset(path, error);
}

}  // namespace eng
