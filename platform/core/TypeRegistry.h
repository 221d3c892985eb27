#pragma once
// Component, asset and record types known to content, each described once: its name, its settings
// (name, member, type) and the operations that designer call lists may name. The content loader sets
// settings by name through these descriptions; dumps and the debug inspector read them back.
//
// A type describes itself in a static member `Describe(eng::TypeBuilder<T>&)` and is registered by
// its library's RegisterTypes() (kit/RegisterTypes.cpp, platform/fx/RegisterTypes.cpp, ...), which
// every executable calls before content loads. Registration is explicit: nothing registers itself
// from a static initialiser, so a static library's unreferenced files cannot drop a type.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Asset.h"
#include "platform/core/CallList.h"
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/core/TemplateRef.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {

class Object;
class LoadContext;

struct FieldDesc {
    std::string name;
    std::string typeName;
    // Reads `value` into the member of the object at `self`; false with `error` set on bad input.
    std::function<bool(void* self, const nlohmann::json& value, LoadContext& ctx, std::string& error)> read;
    std::function<void(const void* self, nlohmann::json& out)> write;
    // A reference the type cannot work without: the loader reports it once, with the file and the
    // path, when the content leaves it empty. `isSet` is there for references only.
    bool required = false;
    std::function<bool(const void* self)> isSet;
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
//
// A codec reads a setting from its JSON value and writes it back:
//   static bool Read(T& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
//   static void Write(const T& value, nlohmann::json& out);
// The codecs of concrete types are defined in TypeRegistry.cpp; the templates below only pass the
// type-specific steps to functions there, so no file that describes a type parses JSON itself.

template <typename T, typename>
struct FieldCodec {
    static_assert(sizeof(T) == 0, "no content codec for this field type");
};

std::string JsonTypeName(const nlohmann::json& v);
bool ReadFloats(const nlohmann::json& v, float* out, int count, std::string& error);

template <>
struct FieldCodec<bool> {
    static bool Read(bool& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const bool& value, nlohmann::json& out);
};

// A number that does not fit its field is an error, never a silent wrap or an infinity (a position
// of 1e39 would make the object unreachable with no warning). Defined for the standard integer and
// floating-point types.
template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(T& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const T& value, nlohmann::json& out);
};

template <>
struct FieldCodec<std::string> {
    static bool Read(std::string& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const std::string& value, nlohmann::json& out);
};

template <>
struct FieldCodec<Vec3> {
    static bool Read(Vec3& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const Vec3& value, nlohmann::json& out);
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static bool Read(Quat& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const Quat& value, nlohmann::json& out);
};

template <>
struct FieldCodec<Color> {
    static bool Read(Color& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const Color& value, nlohmann::json& out);
};

template <>
struct FieldCodec<LayerMask> {
    static bool Read(LayerMask& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const LayerMask& value, nlohmann::json& out);
};

template <>
struct FieldCodec<TemplateRef> {
    static bool Read(TemplateRef& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const TemplateRef& value, nlohmann::json& out);
};

template <>
struct FieldCodec<CallList> {
    static bool Read(CallList& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const CallList& value, nlohmann::json& out);
};

template <>
struct FieldCodec<Object*> {
    static bool Read(Object*& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(Object* const& value, nlohmann::json& out);
};

// Enumerations by name or number.
bool ReadEnumIndex(int& out, const char* const* names, int count, const nlohmann::json& v,
                   std::string& error);
void WriteEnumIndex(int index, const char* const* names, int count, nlohmann::json& out);

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr int kCount = static_cast<int>(std::size(EnumNames<E>::names));
    static bool Read(E& out, const nlohmann::json& v, LoadContext&, std::string& error) {
        int index = 0;
        if (!ReadEnumIndex(index, EnumNames<E>::names, kCount, v, error)) return false;
        out = static_cast<E>(index);
        return true;
    }
    static void Write(const E& value, nlohmann::json& out) {
        WriteEnumIndex(static_cast<int>(value), EnumNames<E>::names, kCount, out);
    }
};

Object* ResolveObjectRef(LoadContext& ctx, const std::string& ref, std::string& error);
Component* ResolveComponentRef(LoadContext& ctx, const std::string& ref, std::string& error,
                               Object** objectOut);
Asset* LoadAssetRef(LoadContext& ctx, const std::string& path, std::string& error);
Component* FindComponentOn(Object* object, bool (*match)(Component*));

// A reference "#id" (or "#id/Child/Path") to a component of type T: `matches` tells a T, `assign`
// stores one (or null) in the field at `slot`.
bool ReadComponentRef(void* slot, const nlohmann::json& v, LoadContext& ctx, std::string& error,
                      bool (*matches)(Component*), void (*assign)(void* slot, Component* c));
void WriteComponentRef(const Component* c, nlohmann::json& out);

template <typename T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Read(T*& out, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
        return ReadComponentRef(
            &out, v, ctx, error, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
            [](void* slot, Component* c) { *static_cast<T**>(slot) = c ? dynamic_cast<T*>(c) : nullptr; });
    }
    static void Write(T* const& value, nlohmann::json& out) { WriteComponentRef(value, out); }
};

// An asset path; the asset is loaded once and shared.
bool ReadAssetRef(void* slot, const nlohmann::json& v, LoadContext& ctx, std::string& error,
                  bool (*matches)(Asset*), void (*assign)(void* slot, Asset* a));
void WriteAssetRef(const Asset* a, nlohmann::json& out);

template <typename T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static bool Read(T*& out, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
        return ReadAssetRef(
            &out, v, ctx, error, [](Asset* a) { return dynamic_cast<T*>(a) != nullptr; },
            [](void* slot, Asset* a) { *static_cast<T**>(slot) = a ? dynamic_cast<T*>(a) : nullptr; });
    }
    static void Write(T* const& value, nlohmann::json& out) { WriteAssetRef(value, out); }
};

// A list: each entry read by its own codec; a bad entry is a warning at its index.
struct ListAccess {
    std::size_t (*size)(const void* list);
    void (*resize)(void* list, std::size_t count);
    bool (*readAt)(void* list, std::size_t index, const nlohmann::json& v, LoadContext& ctx,
                   std::string& error);
    void (*writeAt)(const void* list, std::size_t index, nlohmann::json& out);
};
bool ReadList(void* list, const ListAccess& access, const nlohmann::json& v, LoadContext& ctx,
              std::string& error);
void WriteList(const void* list, const ListAccess& access, nlohmann::json& out);

template <typename T>
struct FieldCodec<std::vector<T>> {
    static constexpr ListAccess kAccess{
        [](const void* list) { return static_cast<const std::vector<T>*>(list)->size(); },
        [](void* list, std::size_t count) {
            auto& v = *static_cast<std::vector<T>*>(list);
            v.clear();
            v.resize(count);
        },
        [](void* list, std::size_t index, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
            return FieldCodec<T>::Read((*static_cast<std::vector<T>*>(list))[index], v, ctx, error);
        },
        [](const void* list, std::size_t index, nlohmann::json& out) {
            FieldCodec<T>::Write((*static_cast<const std::vector<T>*>(list))[index], out);
        },
    };
    static bool Read(std::vector<T>& out, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
        return ReadList(&out, kAccess, v, ctx, error);
    }
    static void Write(const std::vector<T>& value, nlohmann::json& out) { WriteList(&value, kAccess, out); }
};

// Plain records with a Describe (a pool's entry, a key frame...): read field by field.
bool ReadRecord(const TypeDesc& desc, void* self, const nlohmann::json& v, LoadContext& ctx,
                std::string& error);
void WriteRecord(const TypeDesc& desc, const void* self, nlohmann::json& out);

template <typename T>
concept DescribedRecord = std::is_class_v<T> && !std::is_base_of_v<Component, T> &&
                          !std::is_base_of_v<Asset, T> && requires(TypeBuilder<T> & b) {
    T::Describe(b);
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<DescribedRecord<T>>> {
    static bool Read(T& out, const nlohmann::json& v, LoadContext& ctx, std::string& error) {
        return ReadRecord(DescOf<T>(), &out, v, ctx, error);
    }
    static void Write(const T& value, nlohmann::json& out) { WriteRecord(DescOf<T>(), &value, out); }
};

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
        f.write = [member](const void* self, nlohmann::json& out) {
            FieldCodec<M>::Write(static_cast<const T*>(self)->*member, out);
        };
        if constexpr (std::is_pointer_v<M> || std::is_same_v<M, TemplateRef>)
            f.isSet = [member](const void* self) {
                return static_cast<bool>(static_cast<const T*>(self)->*member);
            };
        lastField = Replace(std::move(f));
        return *this;
    }

    // Marks the field just described as a reference the type cannot work without (see FieldDesc).
    TypeBuilder& Required() {
        FieldDesc& f = desc.fields[lastField];
        ENG_ASSERT(f.isSet, "only a reference (a pointer or a template) can be required");
        f.required = true;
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
            f.write = [write](const void* self, nlohmann::json& out) {
                write(static_cast<const B*>(static_cast<const T*>(self)), out);
            };
            if (bf.isSet)
                f.isSet = [isSet = bf.isSet](const void* self) {
                    return isSet(static_cast<const B*>(static_cast<const T*>(self)));
                };
            lastField = Replace(std::move(f));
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
    std::size_t Replace(FieldDesc f) {
        for (std::size_t i = 0; i < desc.fields.size(); ++i)
            if (desc.fields[i].name == f.name) {
                desc.fields[i] = std::move(f);
                return i;
            }
        desc.fields.push_back(std::move(f));
        return desc.fields.size() - 1;
    }
    TypeDesc& desc;
    std::size_t lastField = 0;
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
