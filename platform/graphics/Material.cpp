/*
 * Holds named material properties and loads them from JSON files under "materials/". Loading fills
 * four tables through the codecs below, and OnLoaded then turns their entries into properties,
 * which the getters and setters find by a hash of the name. Each content library owns a cache of
 * its materials by file, so renderers naming the same file share one object, and a reload writes
 * into that object instead of making a new one. Load has to come through that cache for this
 * sharing to hold.
 */
#include "platform/graphics/Material.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void Material::Describe(TypeBuilder<Material>& t) {
    t.Field("colors", &Material::colors)
        .Field("floats", &Material::floats)
        .Field("vectors", &Material::vectors)
        .Field("textures", &Material::textures);
}

std::uint32_t Material::PropertyToId(std::string_view name) {
    // FNV-1a: stable across runs, so ids may be kept.
    std::uint32_t h = 2166136261u;
    // The cast keeps bytes above 127 from being sign-extended before the xor; the product wraps at
    // 32 bits, as the hash expects.
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Compares ids only, in a plain walk over the list; null means the property was never set.
const Material::Property* Material::Find(std::uint32_t id) const {
    for (const Property& p : properties)
        if (p.id == id) return &p;
    return nullptr;
}

// Finds the property or appends it, so a name has at most one entry. Setting a name again under
// another kind reuses the entry and changes its kind; the caller then fills in the value or the
// picture.
Material::Property& Material::Touch(std::string_view name, MaterialPropertyKind kind) {
    std::uint32_t id = PropertyToId(name);
    for (Property& p : properties)
        if (p.id == id) {
            p.kind = kind;
            return p;
        }
    Property& p = properties.emplace_back();
    p.id = id;
    p.name = std::string(name);
    p.kind = kind;
    return p;
}

// The getters do not look at the property's kind: after SetFloat("x", 2), GetColor("x") gives {2,
// 0, 0, 0}. A name that was never set gives a default, which is white here and zero for numbers.
Color Material::GetColor(std::string_view name) const {
    const Property* p = Find(PropertyToId(name));
    return p ? Color{p->value.x, p->value.y, p->value.z, p->value.w} : Color::White();
}
float Material::GetFloat(std::string_view name) const {
    const Property* p = Find(PropertyToId(name));
    return p ? p->value.x : 0.0f;
}
glm::vec4 Material::GetVector(std::string_view name) const {
    const Property* p = Find(PropertyToId(name));
    return p ? p->value : glm::vec4(0.0f);
}
Picture Material::GetTexture(std::string_view name) const {
    const Property* p = Find(PropertyToId(name));
    return p ? p->picture : Picture::White;
}

void Material::SetColor(std::string_view name, Color value) {
    Touch(name, MaterialPropertyKind::Color).value = {value.r, value.g, value.b, value.a};
    // Keeps `mainColor` equal to the "_Color" property, so it can be read without a lookup by
    // name. SetTexture does the same for "_MainTex".
    if (name == "_Color") mainColor = value;
}
void Material::SetFloat(std::string_view name, float value) {
    Touch(name, MaterialPropertyKind::Float).value = {value, 0, 0, 0};
}
void Material::SetVector(std::string_view name, glm::vec4 value) {
    Touch(name, MaterialPropertyKind::Vector).value = value;
}
void Material::SetTexture(std::string_view name, Picture value) {
    Touch(name, MaterialPropertyKind::Texture).picture = value;
    if (name == "_MainTex") mainTexture = value;
}
bool Material::SetTexture(std::string_view name, std::string_view pictureName) {
    std::optional<Picture> picture = Pictures::Find(pictureName);
    // An unknown picture name leaves the property as it was.
    if (!picture) return false;
    SetTexture(name, *picture);
    return true;
}

// Goes through the setters, so the main colour and texture are brought up to date too. Entries add
// or overwrite properties and remove none; when a name occurs twice, the later one wins.
void Material::OnLoaded() {
    for (auto& [name, c] : colors.entries) SetColor(name, c);
    for (auto& [name, f] : floats.entries) SetFloat(name, f);
    for (auto& [name, v] : vectors.entries) SetVector(name, v);
    for (auto& [name, p] : textures.entries) SetTexture(name, p);
}

namespace {
// The materials read from one library, by file. Each library has its own, so a second world on a
// library of its own (a content check, a floor plan) cannot recolour the game's when its skin is set.
struct MaterialCache {
    // Owns the materials. Each stays at its own address while the map grows, so the raw pointers
    // handed out by Load remain good.
    std::map<std::string, std::unique_ptr<Material>, std::less<>> byFile;
};
std::map<std::string, std::unique_ptr<Material>, std::less<>>& Cache(ContentLibrary& library) {
    return library.Local<MaterialCache>().byFile;
}

// Renderers name a material each, and normalising a path costs more than the rest of the lookup: a
// plain name is its own normal form.
bool IsPlainRelative(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    // The `<=` lets a trailing slash count: for "a/" the second pass starts at the end and finds
    // an empty part. So "materials/crate.json" is plain, while "a//b", "a/./b" and "../a" are not.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Shared by the four table codecs; `readValue` turns one JSON value into one entry. Only a value
// that is not an object fails the whole table. A bad entry is reported with its own path and left
// out, and the others still load.
template <typename Table, typename ReadValue>
bool ReadTable(Table& out, const nlohmann::json& v, LoadContext& ctx, std::string& error,
               ReadValue readValue) {
    if (!v.is_object())
        return error = "expected an object of named properties, found " + JsonTypeName(v), false;
    // A reload reads into a table that is already filled, so the old entries have to go first.
    out.entries.clear();
    std::string base = ctx.path;
    for (auto& [key, value] : v.items()) {
        // Extended for each key so that warnings point at the entry, such as ".../_Color", and put
        // back after the loop for the fields read next.
        ctx.path = base + "/" + key;
        std::string err;
        typename decltype(out.entries)::value_type entry{key, {}};
        if (readValue(entry.second, value, err))
            out.entries.push_back(std::move(entry));
        else
            ctx.Warn(ctx.path, err);
    }
    ctx.path = base;
    return true;
}
}  // namespace

// Returns the cached material or reads its file; on failure it returns null with the reason in
// `error`. The library's cache keeps ownership, so callers must not delete the result. A failed
// load is not cached, and the next call tries the file again.
Material* Material::Load(LoadContext& ctx, std::string_view name, std::string& error) {
    std::string_view shortName = name;
    // "materials/crate" and "crate" both lead to "materials/crate.json"; the prefix is 10
    // characters long.
    if (shortName.starts_with("materials/")) shortName.remove_prefix(10);
    std::string file = "materials/" + std::string(shortName) + ".json";
    // Different spellings of a path must share one material: "materials/a/../b.json" is looked up
    // as "materials/b.json".
    std::string key =
        IsPlainRelative(file) ? file : std::filesystem::path(file).lexically_normal().generic_string();
    auto& cache = Cache(ctx.library);
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();

    auto tree = ctx.library.ReadJson(file, error);
    if (!tree) return nullptr;
    if (!tree->is_object() || !(*tree)["type"].is_string() ||
        (*tree)["type"].get<std::string>() != "Material") {
        error = file + ": expected an object with \"type\": \"Material\"";
        return nullptr;
    }
    auto material = std::make_unique<Material>();
    // A context of its own, so that warnings name the material's file and can be counted apart
    // from those of the file that refers to it.
    LoadContext inner(ctx.library, file);
    // A copy, because "type" is taken out before the rest is read: it names the class and is not
    // among the fields in Describe.
    nlohmann::json settings = *tree;
    settings.erase("type");
    std::string recordError;
    ReadRecord(DescOf<Material>(), material.get(), settings, inner, recordError);
    material->OnLoaded();
    // Problems inside the material count for the file that named it too.
    if (inner.Warnings() > 0) ctx.Warn(ctx.path, "the material \"" + file + "\" has problems (logged above)");
    // ReloadMaterials rebuilds the file path from this name, and the codec writes it back to
    // content, so it must stay in a form that Load accepts.
    material->name = std::string(shortName);
    Material* raw = material.get();
    cache[key] = std::move(material);
    return raw;
}

namespace {
// Re-reads every material of this content folder into the object renderers already hold, so a restart
// shows the edited colours.
void ReloadMaterials(ContentLibrary& library) {
    for (auto& [key, material] : Cache(library)) {
        std::string file = "materials/" + material->Name() + ".json";
        std::string error;
        auto tree = library.ReadJson(file, error);
        // A file that cannot be read leaves its material as it was, and the loop goes on with the
        // others.
        if (!tree || !tree->is_object()) {
            // An empty `error` is taken to mean that the file was read but holds something other
            // than an object.
            Log::Warning("content", error.empty() ? file + ": expected an object" : error);
            continue;
        }
        LoadContext ctx(library, file);
        nlohmann::json settings = *tree;
        settings.erase("type");
        std::string recordError;
        ReadRecord(DescOf<Material>(), material.get(), settings, ctx, recordError);
        material->OnLoaded();
    }
}
}  // namespace

void Material::ReloadAll(ContentLibrary& library) {
    ReloadMaterials(library);
}

// For callers that are not in the middle of loading content: it makes its own context and logs the
// error, as there is no outer reader to hand it to. Still returns null on failure.
Material* Material::Load(ContentLibrary& library, std::string_view name) {
    LoadContext ctx(library, "materials/" + std::string(name));
    std::string error;
    Material* m = Load(ctx, name, error);
    if (!m) Log::Warning("content", error);
    return m;
}

// ---------------------------------------------------------------- codecs

bool FieldCodec<MaterialColorTable>::Read(MaterialColorTable& out, const nlohmann::json& v, LoadContext& ctx,
                                          std::string& error) {
    return ReadTable(out, v, ctx, error, [&ctx](Color& c, const nlohmann::json& value, std::string& err) {
        // Three numbers mean an opaque colour: [1, 0.5, 0] becomes {1, 0.5, 0, 1}. Other forms are
        // left to the general colour codec.
        if (value.is_array() && value.size() == 3) {
            float f[3];
            if (!ReadFloats(value, f, 3, err)) return false;
            c = {f[0], f[1], f[2], 1.0f};
            return true;
        }
        return FieldCodec<Color>::Read(c, value, ctx, err);
    });
}
void FieldCodec<MaterialColorTable>::Write(const MaterialColorTable& t, nlohmann::json& out) {
    // Starts from an object so that an empty table is written as {} and can be read back; a null
    // would be refused by ReadTable.
    out = nlohmann::json::object();
    for (auto& [k, c] : t.entries) FieldCodec<Color>::Write(c, out[k]);
}

bool FieldCodec<MaterialFloatTable>::Read(MaterialFloatTable& out, const nlohmann::json& v, LoadContext& ctx,
                                          std::string& error) {
    return ReadTable(out, v, ctx, error, [&ctx](float& f, const nlohmann::json& value, std::string& err) {
        return FieldCodec<float>::Read(f, value, ctx, err);
    });
}
void FieldCodec<MaterialFloatTable>::Write(const MaterialFloatTable& t, nlohmann::json& out) {
    out = nlohmann::json::object();
    for (auto& [k, f] : t.entries) out[k] = f;
}

bool FieldCodec<MaterialVectorTable>::Read(MaterialVectorTable& out, const nlohmann::json& v,
                                           LoadContext& ctx, std::string& error) {
    return ReadTable(out, v, ctx, error, [](glm::vec4& vec, const nlohmann::json& value, std::string& err) {
        // Components not given stay zero, so [2, 3] becomes {2, 3, 0, 0} and is later written back
        // with all four numbers.
        float f[4] = {0, 0, 0, 0};
        int n = value.is_array() ? static_cast<int>(value.size()) : 0;
        if (n < 2 || n > 4)
            return err = "expected a list of 2 to 4 numbers, found " + JsonTypeName(value), false;
        if (!ReadFloats(value, f, n, err)) return false;
        vec = {f[0], f[1], f[2], f[3]};
        return true;
    });
}
void FieldCodec<MaterialVectorTable>::Write(const MaterialVectorTable& t, nlohmann::json& out) {
    out = nlohmann::json::object();
    for (auto& [k, v] : t.entries) out[k] = {v.x, v.y, v.z, v.w};
}

bool FieldCodec<MaterialTextureTable>::Read(MaterialTextureTable& out, const nlohmann::json& v,
                                            LoadContext& ctx, std::string& error) {
    return ReadTable(out, v, ctx, error, [](Picture& p, const nlohmann::json& value, std::string& err) {
        if (!value.is_string()) return err = "expected a picture name, found " + JsonTypeName(value), false;
        // Names are resolved while loading, so the table holds pictures, and an unknown name costs
        // only its own entry.
        std::optional<Picture> found = Pictures::Find(value.get<std::string>());
        if (!found) return err = "unknown picture \"" + value.get<std::string>() + "\"", false;
        p = *found;
        return true;
    });
}
void FieldCodec<MaterialTextureTable>::Write(const MaterialTextureTable& t, nlohmann::json& out) {
    out = nlohmann::json::object();
    for (auto& [k, p] : t.entries) out[k] = std::string(Pictures::Name(p));
}

bool FieldCodec<Material*>::Read(Material*& out, const nlohmann::json& v, LoadContext& ctx,
                                 std::string& error) {
    // An explicit null is valid and means no material; a name that fails to load is an error,
    // though `out` is null in both cases.
    if (v.is_null()) return out = nullptr, true;
    if (!v.is_string()) return error = "expected a material name, found " + JsonTypeName(v), false;
    out = Material::Load(ctx, v.get<std::string>(), error);
    return out != nullptr;
}
void FieldCodec<Material*>::Write(Material* const& m, nlohmann::json& out) {
    out = m ? nlohmann::json(m->Name()) : nlohmann::json();
}

}  // namespace eng

namespace eng {
namespace {
// --check-content reads every material file, named by a renderer or not.
void CheckMaterials(ContentLibrary& library) {
    std::filesystem::path dir = library.Root() / "materials";
    // Content without a materials folder has nothing to check, and iterating over a missing
    // directory would throw.
    if (!std::filesystem::exists(dir)) return;
    // Load puts the folder and ".json" back on, so it is given only the stem: "crate.json" is
    // passed as "crate". The result is dropped, since the warnings logged on the way are what the
    // check is after.
    for (auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json") Material::Load(library, entry.path().stem().string());
}
}  // namespace

void Material::CheckFolder(ContentLibrary& library) {
    CheckMaterials(library);
}
}  // namespace eng
