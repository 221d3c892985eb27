#include "platform/core/TypeRegistry.h"

#include <algorithm>
#include <cctype>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace eng {

namespace {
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

const MethodDesc* TypeDesc::FindMethod(std::string_view methodName) const {
    for (const MethodDesc& m : methods)
        if (m.name == methodName) return &m;
    return nullptr;
}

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
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) && hexDigits) {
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
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<long long>() >= 0)) {
        out.bits = static_cast<std::uint32_t>(v.get<long long>());
        return true;
    }
    if (!v.is_array()) return error = "expected a list of layer names, found " + JsonTypeName(v), false;
    out.bits = 0;
    for (auto& name : v) {
        int layer = name.is_string() ? ctx.library.LayerIndex(name.get<std::string>())
                                     : (name.is_number_integer() ? name.get<int>() : -1);
        if (layer < 0 || layer > 31) {
            error = "unknown layer " + name.dump();
            return false;
        }
        out.bits |= 1u << layer;
    }
    return true;
}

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
        CallList* list = &out;
        ctx.Defer([list, i, target, method](LoadContext& c) -> std::string {
            std::string err;
            Object* object = nullptr;
            Component* comp = ResolveComponentRef(c, target, err, &object);
            if (!err.empty()) return err;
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
            list->calls[i] = {comp, m, desc->fromComponent(comp)};
            return {};
        });
    }
    ctx.path = base;
    return true;
}

nlohmann::json FieldCodec<Object*>::Write(Object* const& o) {
    return o ? nlohmann::json("#" + o->Name()) : nlohmann::json();
}

// ---------------------------------------------------------------- load context

void LoadContext::Warn(const std::string& where, const std::string& what) {
    ++warnings;
    Log::Warning("content", file + ": " + (where.empty() ? "/" : where) + ": " + what);
}

void LoadContext::ResolveAll() {
    // Resolvers may add more (a call list inside a record); walk by index.
    int scopeBefore = currentScope;
    for (size_t i = 0; i < deferred.size(); ++i) {
        path = deferred[i].path;
        currentScope = deferred[i].scope;
        auto resolve = deferred[i].resolve;
        std::string error = resolve(*this);
        if (!error.empty()) Warn(deferred[i].path, error);
    }
    deferred.clear();
    currentScope = scopeBefore;
}

int LoadContext::PushScope() {
    int previous = currentScope;
    scopes.push_back(Scope{previous, {}, {}});
    currentScope = static_cast<int>(scopes.size()) - 1;
    return previous;
}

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
        if (scope.objects.count(id)) return nullptr;
    }
    return nullptr;
}

Object* ResolveObjectRef(LoadContext& ctx, const std::string& ref, std::string& error) {
    return ctx.FindObject(ref, error);
}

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

Component* FindComponentOn(Object* object, bool (*match)(Component*)) {
    for (Component* c : object->Components())
        if (match(c)) return c;
    return nullptr;
}

Asset* LoadAssetRef(LoadContext& ctx, const std::string& path, std::string& error) {
    return ctx.library.LoadAsset(path, error);
}

}  // namespace eng
