#pragma once
// Component, asset and record types known to content, each described once: its name, its settings
// (name, member, type) and the operations that designer call lists may name. The content loader sets
// settings by name through these descriptions; dumps and the debug inspector read them back.
//
// A type describes itself in a static member `Describe(eng::TypeBuilder<T>&)` and is registered by
// its library's RegisterTypes() (kit/RegisterTypes.cpp, platform/fx/RegisterTypes.cpp, ...), which
// every executable calls before content loads. Registration is explicit: nothing registers itself
// from a static initialiser, so a static library's unreferenced files cannot drop a type.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class Object;
class ContentLibrary;
class LoadContext;
template <typename T>
class TypeBuilder;

// Settings assets shared by everything that names them (weapon settings, face sets, materials...).
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& AssetPath() const { return assetPath; }
    // Runs once after the asset's settings are read.
    virtual void OnLoaded() {}

private:
    friend class ContentLibrary;
    std::string assetPath;
};

struct FieldDesc {
    std::string name;
    std::string typeName;
    // Reads `value` into the member of the object at `self`; false with `error` set on bad input.
    std::function<bool(void* self, const nlohmann::json& value, LoadContext& ctx, std::string& error)> read;
    std::function<nlohmann::json(const void* self)> write;
};

struct MethodDesc {
    std::string name;
    std::function<void(void* self)> call;
};

enum class TypeKind { Component, Asset, Record };

struct TypeDesc {
    std::string name;
    TypeKind kind = TypeKind::Record;
    std::vector<FieldDesc> fields;
    std::vector<MethodDesc> methods;
    std::uint32_t phases = 0;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::unique_ptr<Asset>()> createAsset;
    // Casts a Component* or Asset* of this type to the pointer the field functions expect.
    std::function<void*(Component*)> fromComponent;
    std::function<void*(Asset*)> fromAsset;

    const FieldDesc* FindField(std::string_view fieldName) const;
    const MethodDesc* FindMethod(std::string_view methodName) const;
};

// A reference to an object template by name; resolved when the content loads.
struct TemplateRef {
    std::string name;
    const nlohmann::json* tree = nullptr;
    explicit operator bool() const { return tree != nullptr; }
};

// A set of physics layers: layer L is in the set when bit L is 1. Content writes a list of layer
// names or a number.
struct LayerMask {
    std::uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

// A designer-configured list of calls: each an operation of a component of the same file.
struct CallList {
    struct Call {
        Component* target = nullptr;
        const MethodDesc* method = nullptr;
        void* self = nullptr;
    };
    std::vector<Call> calls;
    void Invoke() const {
        for (const Call& c : calls)
            if (c.method && c.self) c.method->call(c.self);
    }
    bool Empty() const { return calls.empty(); }
};

// Names of an enumeration's values for content (by name or number).
template <typename E>
struct EnumNames;  // specialise: static constexpr const char* names[] = {...}; values 0..N-1

class TypeRegistry {
public:
    static const TypeDesc* Find(std::string_view name);
    static const std::map<std::string, const TypeDesc*, std::less<>>& All();

    // Registering a type again under its name changes nothing. A name already taken by another type,
    // or a second name for the same type, is a programmer error: the first registration stands, a
    // warning names both, and the call returns false.
    template <typename T>
    static bool RegisterComponent(const char* name);
    template <typename T>
    static bool RegisterAsset(const char* name);
    template <typename T>
    static bool RegisterRecord(const char* name);

    static bool Register(TypeDesc& desc, const char* name);
};

template <typename T>
const TypeDesc& DescOf();
template <typename T>
TypeDesc& MutableDescOf();

// ---------------------------------------------------------------- load context

// Collects the references of one file while it is read and resolves them once the whole tree exists.
class LoadContext {
public:
    LoadContext(ContentLibrary& library, std::string file) : library(library), file(std::move(file)) {}

    ContentLibrary& library;
    std::string file;
    std::string path;  // JSON pointer of the value being read

    using Resolver = std::function<std::string(LoadContext&)>;
    void Defer(Resolver r) { deferred.push_back({path, currentScope, std::move(r)}); }

    // "#id" or "#id/Child/Path": the id is looked up in the current scope, then in the scopes around it.
    Object* FindObject(const std::string& ref, std::string& error) const;
    Component* FindComponentById(const std::string& id) const;
    // False when the id is already taken in the current scope (the first keeps it).
    bool AddObjectId(const std::string& id, Object* o);
    bool AddComponentId(const std::string& id, Component* c);

    // A template copy opens a scope for what its user adds (children, overrides), so the same ids can
    // be used in every copy; references there see the copy's ids first. Returns the scope to go back to.
    int PushScope();
    void PopScope(int previous) { currentScope = previous; }

    void Warn(const std::string& where, const std::string& what);
    int Warnings() const { return warnings; }
    void ResolveAll();

private:
    struct Pending {
        std::string path;
        int scope;
        Resolver resolve;
    };
    struct Scope {
        int parent = -1;
        std::map<std::string, Object*> objects;
        std::map<std::string, Component*> components;
    };
    std::vector<Pending> deferred;
    std::vector<Scope> scopes{Scope{}};
    int currentScope = 0;
    int warnings = 0;
};

// ---------------------------------------------------------------- field codecs

template <typename T, typename = void>
struct FieldCodec {
    static_assert(sizeof(T) == 0, "no content codec for this field type");
};

std::string JsonTypeName(const nlohmann::json& v);

template <>
struct FieldCodec<bool> {
    static bool Read(bool& out, const nlohmann::json& v, LoadContext&, std::string& error) {
        if (!v.is_boolean()) return error = "expected true or false, found " + JsonTypeName(v), false;
        out = v.get<bool>();
        return true;
    }
    static nlohmann::json Write(const bool& v) { return v; }
};

// A number that does not fit its field is an error, never a silent wrap or an infinity (a position
// of 1e39 would make the object unreachable with no warning).
template <typename T>
bool ReadFittingInteger(const nlohmann::json& v, T& out, std::string& error) {
    using Limits = std::numeric_limits<T>;
    bool fits = false;
    if (v.is_number_unsigned()) {
        fits = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
    } else {
        const std::int64_t i = v.get<std::int64_t>();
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
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
        error =
            "the number " + v.dump() + " is too large for a " + std::to_string(sizeof(T) * 8) + "-bit float";
        return false;
    }
    out = static_cast<T>(d);
    return true;
}

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(T& out, const nlohmann::json& v, LoadContext&, std::string& error) {
        if (!v.is_number_integer()) return error = "expected an integer, found " + JsonTypeName(v), false;
        return ReadFittingInteger(v, out, error);
    }
    static nlohmann::json Write(const T& v) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(T& out, const nlohmann::json& v, LoadContext&, std::string& error) {
        if (!v.is_number()) return error = "expected a number, found " + JsonTypeName(v), false;
        return ReadFittingFloat(v, out, error);
    }
    static nlohmann::json Write(const T& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(std::string& out, const nlohmann::json& v, LoadContext&, std::string& error) {
        if (!v.is_string()) return error = "expected a string, found " + JsonTypeName(v), false;
        out = v.get<std::string>();
        return true;
    }
    static nlohmann::json Write(const std::string& v) { return v; }
};

bool ReadFloats(const nlohmann::json& v, float* out, int count, std::string& error);

template <>
struct FieldCodec<Vec3> {
    static bool Read(Vec3& out, const nlohmann::json& v, LoadContext&, std::string& error) {
        float f[3];
        if (!ReadFloats(v, f, 3, error)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
    static nlohmann::json Write(const Vec3& v) { return {v.x, v.y, v.z}; }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static bool Read(Quat& out, const nlohmann::json& v, LoadContext&, std::string& error) {
        float f[3];
        if (!ReadFloats(v, f, 3, error)) return false;
        out = Quat::Euler(f[0], f[1], f[2]);
        return true;
    }
    static nlohmann::json Write(const Quat& q) {
        Vec3 e = q.EulerAngles();
        return {e.x, e.y, e.z};
    }
};

template <>
struct FieldCodec<Color> {
    static bool Read(Color& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static nlohmann::json Write(const Color& c) { return {c.r, c.g, c.b, c.a}; }
};

template <>
struct FieldCodec<LayerMask> {
    static bool Read(LayerMask& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static nlohmann::json Write(const LayerMask& m) { return m.bits; }
};

template <>
struct FieldCodec<TemplateRef> {
    static bool Read(TemplateRef& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static nlohmann::json Write(const TemplateRef& t) { return t.name; }
};

template <>
struct FieldCodec<CallList> {
    static bool Read(CallList& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static nlohmann::json Write(const CallList& c) { return static_cast<int>(c.calls.size()); }
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(E& out, const nlohmann::json& v, LoadContext&, std::string& error) {
        constexpr int count = static_cast<int>(std::size(EnumNames<E>::names));
        if (v.is_number_integer()) {
            long long i = v.get<long long>();
            if (i < 0 || i >= count)
                return error = "expected a value 0.." + std::to_string(count - 1) + ", found " + v.dump(),
                       false;
            out = static_cast<E>(i);
            return true;
        }
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            for (int i = 0; i < count; ++i)
                if (s == EnumNames<E>::names[i]) {
                    out = static_cast<E>(i);
                    return true;
                }
            error = "unknown value \"" + s + "\"";
            return false;
        }
        error = "expected a name or a number, found " + JsonTypeName(v);
        return false;
    }
    static nlohmann::json Write(const E& e) {
        int i = static_cast<int>(e);
        if (i >= 0 && i < static_cast<int>(std::size(EnumNames<E>::names))) return EnumNames<E>::names[i];
        return i;
    }
};

Object* ResolveObjectRef(LoadContext& ctx, const std::string& ref, std::string& error);
Component* ResolveComponentRef(LoadContext& ctx, const std::string& ref, std::string& error,
                               Object** objectOut);
Asset* LoadAssetRef(LoadContext& ctx, const std::string& path, std::string& error);
Component* FindComponentOn(Object* object, bool (*match)(Component*));

template <>
struct FieldCodec<Object*> {
    static bool Read(Object*& out, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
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
    static nlohmann::json Write(Object* const& o);
};

template <typename T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Read(T*& out, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
        if (v.is_null()) return out = nullptr, true;
        if (!v.is_string()) return error = "expected a reference \"#id\", found " + JsonTypeName(v), false;
        std::string ref = v.get<std::string>();
        T** slot = &out;
        ctx.Defer([slot, ref](LoadContext& c) -> std::string {
            std::string err;
            Object* object = nullptr;
            Component* comp = ResolveComponentRef(c, ref, err, &object);
            if (!err.empty()) return err;
            if (comp) {
                *slot = dynamic_cast<T*>(comp);
                if (!*slot)
                    return "\"" + ref + "\" is a " + comp->TypeName() + ", not the expected component";
                return {};
            }
            *slot = object ? dynamic_cast<T*>(FindComponentOn(
                                 object,
                                 [](Component* candidate) { return dynamic_cast<T*>(candidate) != nullptr; }))
                           : nullptr;
            if (!*slot) return "the object \"" + ref + "\" has no component of the expected type";
            return {};
        });
        return true;
    }
    static nlohmann::json Write(T* const& c) { return c ? nlohmann::json("#component") : nlohmann::json(); }
};

template <typename T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static bool Read(T*& out, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
        if (v.is_null()) return out = nullptr, true;
        if (!v.is_string()) return error = "expected an asset path, found " + JsonTypeName(v), false;
        Asset* a = LoadAssetRef(ctx, v.get<std::string>(), error);
        if (!a) return false;
        out = dynamic_cast<T*>(a);
        if (!out)
            return error = "the asset \"" + v.get<std::string>() + "\" is not of the expected type", false;
        return true;
    }
    static nlohmann::json Write(T* const& a) { return a ? nlohmann::json(a->AssetPath()) : nlohmann::json(); }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static bool Read(std::vector<T>& out, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
        if (!v.is_array()) return error = "expected a list, found " + JsonTypeName(v), false;
        out.clear();
        out.resize(v.size());
        std::string base = ctx.path;
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.path = base + "/" + std::to_string(i);
            std::string err;
            if (!FieldCodec<T>::Read(out[i], v[i], ctx, err)) {
                ctx.Warn(ctx.path, err);
                ok = false;
            }
        }
        ctx.path = base;
        if (!ok) error.clear();
        return true;
    }
    static nlohmann::json Write(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const T& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

// Plain records with a Describe (a pool's entry, a key frame...): read field by field.
bool ReadRecord(const TypeDesc& desc, void* self, const nlohmann::json& v, LoadContext& ctx,
                std::string& error);

template <typename T>
    struct FieldCodec < T,
    std::enable_if_t < std::is_class_v<T> && !std::is_base_of_v<Component, T> &&
        !std::is_base_of_v<Asset, T> && requires(TypeBuilder<T> & b) {
    T::Describe(b);
} >> {static bool Read(T & out, const nlohmann::json& v, LoadContext& ctx,
                       std::string& error){return ReadRecord(DescOf<T>(), &out, v, ctx, error);
}  // namespace eng
static nlohmann::json Write(const T&) {
    return nlohmann::json::object();
}
}
;

// ---------------------------------------------------------------- builder

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeDesc& d) : desc(d) {}

    template <typename M>
    TypeBuilder& Field(const char* name, M T::*member) {
        FieldDesc f;
        f.name = name;
        f.read = [member](void* self, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
            return FieldCodec<M>::Read(static_cast<T*>(self)->*member, v, ctx, error);
        };
        f.write = [member](const void* self) {
            return FieldCodec<M>::Write(static_cast<const T*>(self)->*member);
        };
        Replace(std::move(f));
        return *this;
    }

    // An operation with no argument that designer call lists may name.
    TypeBuilder& Method(const char* name, void (T::*method)()) {
        MethodDesc m;
        m.name = name;
        m.call = [method](void* self) { (static_cast<T*>(self)->*method)(); };
        desc.methods.push_back(std::move(m));
        return *this;
    }

    // An operation written as a function of the component, for operations with a result to drop.
    TypeBuilder& Method(const char* name, void (*fn)(T&)) {
        MethodDesc m;
        m.name = name;
        m.call = [fn](void* self) { fn(*static_cast<T*>(self)); };
        desc.methods.push_back(std::move(m));
        return *this;
    }

    // Inherits the settings and operations of a described base class.
    template <typename B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeDesc& b = DescOf<B>();
        for (const FieldDesc& bf : b.fields) {
            FieldDesc f = bf;
            auto read = bf.read;
            auto write = bf.write;
            f.read = [read](void* self, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
                return read(static_cast<B*>(static_cast<T*>(self)), v, ctx, error);
            };
            f.write = [write](const void* self) {
                return write(static_cast<const B*>(static_cast<const T*>(self)));
            };
            Replace(std::move(f));
        }
        for (const MethodDesc& bm : b.methods) {
            MethodDesc m = bm;
            auto call = bm.call;
            m.call = [call](void* self) { call(static_cast<B*>(static_cast<T*>(self))); };
            desc.methods.push_back(std::move(m));
        }
        return *this;
    }

private:
    void Replace(FieldDesc f) {
        for (auto& existing : desc.fields)
            if (existing.name == f.name) {
                existing = std::move(f);
                return;
            }
        desc.fields.push_back(std::move(f));
    }
    TypeDesc& desc;
};

template <typename T>
TypeDesc& MutableDescOf() {
    static TypeDesc desc = [] {
        TypeDesc d;
        TypeBuilder<T> builder(d);
        if constexpr (requires(TypeBuilder<T> & b) { T::Describe(b); }) T::Describe(builder);
        if constexpr (std::is_base_of_v<Component, T>) {
            d.kind = TypeKind::Component;
            d.phases = Component::PhasesOf<T>();
            d.fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                d.createComponent = [] { return std::unique_ptr<Component>(new T()); };
        } else if constexpr (std::is_base_of_v<Asset, T>) {
            d.kind = TypeKind::Asset;
            d.fromAsset = [](Asset* a) -> void* { return dynamic_cast<T*>(a); };
            if constexpr (!std::is_abstract_v<T>)
                d.createAsset = [] { return std::unique_ptr<Asset>(new T()); };
        }
        return d;
    }();
    return desc;
}

template <typename T>
const TypeDesc& DescOf() {
    return MutableDescOf<T>();
}

template <typename T>
bool TypeRegistry::RegisterComponent(const char* name) {
    static_assert(std::is_base_of_v<Component, T>);
    return Register(MutableDescOf<T>(), name);
}
template <typename T>
bool TypeRegistry::RegisterAsset(const char* name) {
    static_assert(std::is_base_of_v<Asset, T>);
    return Register(MutableDescOf<T>(), name);
}
template <typename T>
bool TypeRegistry::RegisterRecord(const char* name) {
    static_assert(!std::is_base_of_v<Component, T> && !std::is_base_of_v<Asset, T>);
    return Register(MutableDescOf<T>(), name);
}

}  // namespace eng
