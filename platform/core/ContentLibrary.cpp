/*
 * Turns the JSON files under one root folder into objects, components and assets, logging most
 * mistakes as warnings and carrying on with the rest. LoadScene() and Instantiate() open a build
 * on the world, let BuildObject() recurse through the tree, resolve references, report required
 * ones left unset, close the build and then activate what was made. A template copy is built from
 * the template's root first and then changed by parameters and overrides. Templates and assets are
 * cached until ReloadFromDisk(). LoadIndex() has to run before scenes are built, as layer names
 * and scene indices come from it. CheckAll() sends the whole content through the same code in a
 * scratch world.
 */
#include "platform/core/ContentLibrary.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string_view>

#include "platform/core/ContentCheck.h"
#include "platform/core/EventStream.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace eng {

namespace {
// The list is made at the first call, so a hook can be added from another file's static
// initialisation without depending on the order in which files are initialised.
std::vector<ContentLibrary::ReloadHook>& ReloadHooks() {
    static std::vector<ContentLibrary::ReloadHook> hooks;
    return hooks;
}

std::vector<ContentLibrary::FolderCheck>& FolderChecks() {
    static std::vector<ContentLibrary::FolderCheck> checks;
    return checks;
}

// Key lists are short: a walk over them beats a tree of strings.
constexpr std::string_view kObjectKeys[] = {"name",     "id",       "layer",     "active",
                                            "position", "rotation", "scale",     "components",
                                            "children", "template", "overrides", "comment"};
// What a template parameter may set on an object of the copy, besides a component's setting.
constexpr std::string_view kParameterObjectKeys[] = {"position", "rotation", "scale", "layer", "active"};
// AddComponents() handles these itself and ApplyFields() skips them, so a registered setting with
// one of these names could not be set from a component's entry.
constexpr std::string_view kComponentKeys[] = {"type", "id", "enabled", "comment"};
constexpr std::string_view kAssetKeys[] = {"type", "comment"};
// A new override key has to be listed here as well as handled in ApplyOverrides(): a key that is
// not listed gets a warning, and an entry made up of such keys is skipped.
constexpr std::string_view kOverrideKeys[] = {
    "path",     "type",     "fields", "layer",  "addChild", "addComponent", "remove", "removeComponent",
    "position", "rotation", "scale",  "active", "comment"};

bool IsOneOf(std::span<const std::string_view> keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}
}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path r)
    : root(std::move(r)), layersJson(std::make_unique<nlohmann::json>()) {}

// LoadScene() and Instantiate() give a world this pointer through SetContent(), so the world class
// is told before the library goes away.
ContentLibrary::~ContentLibrary() {
    World::ForgetContent(this);
}

// Returns the parsed tree, or null with `error` set to a message that starts with the root
// folder's own name and the relative path. Nothing is logged here; the caller decides whether a
// failure matters.
std::unique_ptr<nlohmann::json> ContentLibrary::ReadJson(const std::filesystem::path& relative,
                                                         std::string& error) const {
    std::filesystem::path full = root / relative;
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        error = (root.filename() / relative).string() + ": cannot open the file";
        return nullptr;
    }
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = std::move(read).str();
    auto tree = std::make_unique<nlohmann::json>();
    if (ReadJsonText(text, *tree)) return tree;
    // The text is parsed a second time when the first reader refuses it. This parser throws with a
    // description of the mistake and accepts comments, so a file the first reader turned down can
    // still load. Assigning to `*tree` replaces whatever the first attempt left there.
    try {
        *tree = nlohmann::json::parse(text, nullptr, true, true);
        return tree;
    } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers beyond a double (1e400)
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        error = (root.filename() / relative).string() + ": " + what;
        return nullptr;
    }
}

// Reads scenes.json, which must exist, and layers.json, which may be absent. On failure it returns
// false with `error` set, and the scene list may by then be empty or hold just the names before
// the bad entry.
bool ContentLibrary::LoadIndex(std::string& error) {
    // The folder as given (--content), so the message points at the file that is wrong.
    const std::string shown = (root / "scenes.json").string();
    auto scenes = ReadJson("scenes.json", error);
    if (!scenes) {
        const std::string shortName = (root.filename() / "scenes.json").string();
        // ReadJson() names the file by the last folder alone. With the root "data/content",
        // "content/scenes.json: cannot open the file" becomes "data/content/scenes.json: cannot
        // open the file". The rfind() from position 0 tests that the message starts with the short
        // name.
        if (error.rfind(shortName, 0) == 0) error = shown + error.substr(shortName.size());
        return false;
    }
    if (!scenes->is_object() || !scenes->contains("scenes") || !(*scenes)["scenes"].is_array()) {
        error = shown + ": expected an object with a list \"scenes\"";
        return false;
    }
    sceneList.clear();
    const auto& list = (*scenes)["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& s = list[i];
        if (!s.is_string()) {
            error = shown + ": /scenes/" + std::to_string(i) + ": expected a scene name, found " +
                    JsonTypeName(s);
            return false;
        }
        sceneList.push_back(s.get<std::string>());
    }
    // There are 32 slots, and an empty string marks a layer without a name. Refilling them on each
    // load keeps names of an earlier index from lingering.
    layerNames.assign(32, "");
    layerNames[0] = "Default";
    std::string layerError;
    if (auto layers = ReadJson("layers.json", layerError)) {
        *layersJson = *layers;
        if (layersJson->contains("layers") && (*layersJson)["layers"].is_array()) {
            auto& list = (*layersJson)["layers"];
            // The position in the list is the layer's index. ["Ground", null, "Water"] names layer
            // 0 "Ground", leaves layer 1 unnamed and names layer 2 "Water". Entries past the 32nd
            // are ignored.
            for (size_t i = 0; i < list.size() && i < 32; ++i)
                if (list[i].is_string()) layerNames[i] = list[i].get<std::string>();
        }
    } else if (std::filesystem::exists(root / "layers.json")) {
        // The file is there but could not be read or parsed. A missing layers.json is no error and
        // leaves "Default" as the one named layer.
        error = layerError;
        return false;
    }
    return true;
}

std::string ContentLibrary::SceneNameAt(int index) const {
    if (index < 0 || index >= static_cast<int>(sceneList.size())) return {};
    return sceneList[static_cast<size_t>(index)];
}

const nlohmann::json& ContentLibrary::LayersJson() const {
    return *layersJson;
}

int ContentLibrary::LayerIndex(std::string_view name) const {
    // Unnamed slots are skipped, so looking up an empty name gives -1 and not the first unused
    // layer. If two layers share a name, the lower index wins.
    for (size_t i = 0; i < layerNames.size(); ++i)
        if (!layerNames[i].empty() && layerNames[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& ContentLibrary::LayerName(int index) const {
    static const std::string none;
    if (index < 0 || index >= static_cast<int>(layerNames.size())) return none;
    return layerNames[static_cast<size_t>(index)];
}

// The pointer stays good while other templates are loaded, because the map owns each tree through
// its own allocation, and after a reload, because old trees are retired and not freed. A failure
// is not cached, so the next call tries the disk again.
const nlohmann::json* ContentLibrary::FindTemplate(const std::string& name, std::string& error) {
    if (auto it = templates.find(name); it != templates.end()) return it->second.get();
    auto tree = ReadJson(std::filesystem::path("templates") / (name + ".json"), error);
    if (!tree) return nullptr;
    // BuildObject(), ParameterOverrides() and Instantiate() index "root" without testing for it;
    // they rely on this check.
    if (!tree->is_object() || !tree->contains("root") || !(*tree)["root"].is_object()) {
        error = "templates/" + name + ".json: expected an object with an object \"root\"";
        return nullptr;
    }
    auto* raw = tree.get();
    templates[name] = std::move(tree);
    return raw;
}

// Returns the one shared instance for this path, loading it at the first request. On failure it
// returns null with `error` set and caches nothing.
Asset* ContentLibrary::LoadAsset(const std::string& path, std::string& error) {
    if (auto it = assets.find(path); it != assets.end()) return it->second.get();
    // Catches a cycle. If reading asset A loads B and B asks for A again, A is still in this set,
    // so the inner call fails here instead of recursing without end.
    if (assetsLoading.count(path)) {
        error = "the asset \"" + path + "\" refers to itself";
        return nullptr;
    }
    std::string file = "assets/" + path + ".json";
    auto tree = ReadJson(file, error);
    if (!tree) return nullptr;
    // The order of the two tests matters: indexing an array or a number by a string key throws. On
    // an object without "type" the index adds a null entry, which then fails is_string().
    if (!tree->is_object() || !(*tree)["type"].is_string()) {
        error = file + ": expected an object with a string \"type\"";
        return nullptr;
    }
    std::string type = (*tree)["type"].get<std::string>();
    const TypeDesc* desc = TypeRegistry::Find(type);
    if (!desc || desc->kind != TypeKind::Asset || !desc->createAsset) {
        error = file + ": /type: unknown asset type \"" + type + "\"";
        return nullptr;
    }
    // The path stays in the set until OnLoaded() has returned, and the asset enters the cache
    // after that. A request for it in between gets an error, not a half-read asset. OnLoaded()
    // runs after ResolveAll(), when the references of this file have been dealt with.
    assetsLoading.insert(path);
    std::unique_ptr<Asset> asset = desc->createAsset();
    asset->assetPath = path;
    LoadContext ctx(*this, file);
    ApplyFields(*desc, desc->fromAsset(asset.get()), *tree, ctx, kAssetKeys);
    ctx.ResolveAll();
    asset->OnLoaded();
    assetsLoading.erase(path);
    Asset* raw = asset.get();
    assets[path] = std::move(asset);
    return raw;
}

// Walks the keys the node has and not the fields of the type, so a setting that is left out keeps
// the value `self` already holds. Overrides depend on this: they change the settings they name and
// leave the others as the template set them.
void ContentLibrary::ApplyFields(const TypeDesc& desc, void* self, const nlohmann::json& node,
                                 LoadContext& ctx, std::span<const std::string_view> reserved) {
    // A copy is needed because ctx.path changes with each key. With the base
    // "/objects/0/components/1", the key "speed" gives "/objects/0/components/1/speed", and the
    // next key is appended after cutting back to the base length.
    std::string base = ctx.path;
    for (auto& [key, value] : node.items()) {
        if (IsOneOf(reserved, key)) continue;
        // In place: the path's buffer is reused from one setting to the next.
        ctx.path.resize(base.size());
        ctx.path += '/';
        ctx.path += key;
        const FieldDesc* field = desc.FindField(key);
        if (!field) {
            ctx.Warn(ctx.path, "unknown setting \"" + key + "\" of " + desc.name);
            continue;
        }
        std::string error;
        // A reader that fails without a message gets no warning from here.
        if (!field->read(self, value, ctx, error) && !error.empty()) ctx.Warn(ctx.path, error);
    }
    ctx.path = base;
}

// Attaches one component per entry and reads its settings. An entry without a known component type
// is skipped with a warning and the rest of the list is still read, so one mistake does not cost
// the object its other components.
void ContentLibrary::AddComponents(Object& object, const nlohmann::json& list, LoadContext& ctx) {
    std::string base = ctx.path;
    if (!list.is_array()) {
        ctx.Warn(base, "expected a list of components, found " + JsonTypeName(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ctx.path = base + "/" + std::to_string(i);
        const nlohmann::json& node = list[i];
        if (!node.is_object() || !node.contains("type") || !node["type"].is_string()) {
            ctx.Warn(ctx.path, "expected a component with a string \"type\"");
            continue;
        }
        std::string type = node["type"].get<std::string>();
        const TypeDesc* desc = TypeRegistry::Find(type);
        if (!desc || desc->kind != TypeKind::Component || !desc->createComponent) {
            ctx.Warn(ctx.path + "/type", "unknown component type \"" + type + "\"");
            continue;
        }
        Component* c = object.AttachComponent(desc->createComponent(), desc->phases, desc);
        // Set during CheckAll() alone. Content rules use the record to name the file and path of a
        // faulty component.
        if (origins) (*origins)[c] = {ctx.file, ctx.path};
        if (node.contains("enabled")) {
            if (node["enabled"].is_boolean())
                c->SetEnabled(node["enabled"].get<bool>());
            else
                ctx.Warn(ctx.path + "/enabled",
                         "expected true or false, found " + JsonTypeName(node["enabled"]));
        }
        // A repeated or badly typed id costs the component its id, not its place: it stays
        // attached and its settings are still read.
        if (node.contains("id")) {
            if (!node["id"].is_string())
                ctx.Warn(ctx.path + "/id", "expected a string, found " + JsonTypeName(node["id"]));
            else if (!ctx.AddComponentId(node["id"].get<std::string>(), c))
                ctx.Warn(ctx.path + "/id",
                         "the id \"" + node["id"].get<std::string>() + "\" is used twice here");
        }
        ApplyFields(*desc, desc->fromComponent(c), node, ctx, kComponentKeys);
        // Required settings cannot be judged yet. References are resolved once the tree is built,
        // and an override further out may still fill one in. Types without a required setting are
        // not noted, which keeps the later walk short.
        if (std::any_of(desc->fields.begin(), desc->fields.end(),
                        [](const FieldDesc& f) { return f.required; }))
            withRequiredFields.push_back({c, desc, &node, ctx.file, ctx.path});
    }
    ctx.path = base;
}

// Goes through the components noted by AddComponents(), so it has to run after ResolveAll();
// before that, references still waiting to be resolved would look unset. The list is emptied at
// the end, ready for the next load.
void ContentLibrary::ReportMissingReferences() {
    for (const LoadedComponent& loaded : withRequiredFields) {
        // Removed again by an override of the file that copied it.
        if (loaded.component->IsDestroyed() || loaded.component->GetObject().IsDestroyed()) continue;
        const void* self = loaded.desc->fromComponent(loaded.component);
        for (const FieldDesc& field : loaded.desc->fields) {
            if (!field.required || field.isSet(self)) continue;
            // A reference that was written but did not resolve has had its own warning.
            auto written = loaded.node->find(field.name);
            if (written != loaded.node->end() && !written->is_null()) continue;
            std::string objectPath;
            // Walks up to the root and puts each parent's name in front: "Gun", then "Player/Gun",
            // then "Level/Player/Gun".
            for (const Object* o = &loaded.component->GetObject(); o; o = o->Parent())
                objectPath = o->Name() + (objectPath.empty() ? "" : "/" + objectPath);
            std::string message = loaded.file + ": " + loaded.path + "/" + field.name + ": " +
                                  loaded.desc->name + " needs \"" + field.name + "\" (on the object \"" +
                                  objectPath + "\")";
            // The set outlives the load, so a template copied fifty times under the same parent
            // names warns once. The object path is part of the message, so a copy under a
            // differently named parent is reported separately.
            if (reportedMissing.insert(message).second) Log::Warning("content", message);
        }
    }
    withRequiredFields.clear();
}

// Applies the entries in list order, so a later entry can reach an object that an earlier one
// added. A faulty part of an entry gets a warning, and where the target is known the other parts
// still apply. This also runs the overrides made by ParameterOverrides().
void ContentLibrary::ApplyOverrides(Object& instance, const nlohmann::json& list, LoadContext& ctx,
                                    World& world, int depth) {
    std::string base = ctx.path;
    if (!list.is_array()) {
        ctx.Warn(base, "expected a list of overrides, found " + JsonTypeName(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ctx.path = base + "/" + std::to_string(i);
        const nlohmann::json& o = list[i];
        if (!o.is_object()) {
            ctx.Warn(ctx.path, "expected an override object, found " + JsonTypeName(o));
            continue;
        }
        bool doesSomething = false, unknownKey = false;
        for (auto& [key, value] : o.items()) {
            if (!IsOneOf(kOverrideKeys, key)) {
                ctx.Warn(ctx.path + "/" + key, "unknown override key \"" + key + "\"");
                unknownKey = true;
            } else if (key != "path" && key != "fields" && key != "comment")
                doesSomething = true;
        }
        // "path", "fields" and "comment" do nothing by themselves. {"path": "Gun", "fields":
        // {"ammo": 6}} lacks the "type" that says whose settings are meant, so it is reported and
        // skipped. If the entry had an unknown key, that warning is enough.
        if (!doesSomething) {
            if (!unknownKey)
                ctx.Warn(
                    ctx.path,
                    "an override needs one of \"type\", \"layer\", \"addChild\", \"addComponent\", "
                    "\"remove\", \"removeComponent\", \"position\", \"rotation\", \"scale\", \"active\"");
            continue;
        }
        std::string path = o.contains("path") && o["path"].is_string() ? o["path"].get<std::string>() : "";
        // An entry without a path acts on the root of the copy.
        Object* target = path.empty() ? &instance : instance.Find(path);
        if (!target) {
            ctx.Warn(ctx.path + "/path", "no object \"" + path + "\" in the template copy");
            continue;
        }
        std::string at = ctx.path;
        // Gives the first component of the target that the named type accepts and that is not
        // marked destroyed. The type's description comes back through `desc`, because the caller
        // needs it to apply settings. With several components of one type, the later ones cannot
        // be reached this way.
        auto findComponent = [&](const std::string& type, const TypeDesc*& desc) -> Component* {
            desc = TypeRegistry::Find(type);
            if (desc && desc->fromComponent)
                for (Component* c : target->Components())
                    if (!c->IsDestroyed() && desc->fromComponent(c)) return c;
            return nullptr;
        };
        if (o.contains("remove")) {
            if (!o["remove"].is_boolean()) {
                ctx.Warn(at + "/remove", "expected true, found " + JsonTypeName(o["remove"]));
            } else if (o["remove"].get<bool>()) {
                // BuildObject() still uses the root after the overrides, to set its activity and
                // to return it, so the root has to survive them.
                if (target == &instance) {
                    ctx.Warn(at + "/remove", "the copy itself cannot be removed; name a path below it");
                } else {
                    // Off first, so nothing finds it before the end-of-frame flush tears it down.
                    target->SetActive(false);
                    world.Destroy(*target);
                }
                // Nothing else in the entry is applied to a removed object. With "remove": false
                // the entry carries on as if the key were not there.
                continue;
            }
        }
        if (o.contains("removeComponent")) {
            const auto& r = o["removeComponent"];
            const TypeDesc* desc = nullptr;
            Component* comp = r.is_string() ? findComponent(r.get<std::string>(), desc) : nullptr;
            if (!r.is_string())
                ctx.Warn(at + "/removeComponent", "expected a component type, found " + JsonTypeName(r));
            else if (!comp)
                ctx.Warn(at + "/removeComponent",
                         "the object \"" + target->Name() + "\" has no " + r.get<std::string>());
            else
                world.Destroy(*comp);
        }
        if (o.contains("layer")) {
            const auto& l = o["layer"];
            // A name that is not found and a value of another type both become -1, so the one
            // range check below covers them together with numbers outside 0 to 31.
            int layer = l.is_string() ? LayerIndex(l.get<std::string>())
                                      : (l.is_number_integer() ? l.get<int>() : -1);
            if (layer < 0 || layer > 31)
                ctx.Warn(at + "/layer", "unknown layer " + l.dump());
            else
                target->SetLayer(layer);
        }
        std::string error;
        float f[3];
        if (o.contains("position")) {
            if (ReadFloats(o["position"], f, 3, error))
                target->SetLocalPosition({f[0], f[1], f[2]});
            else
                ctx.Warn(at + "/position", error);
        }
        if (o.contains("rotation")) {
            if (ReadFloats(o["rotation"], f, 3, error))
                target->SetLocalRotation(Quat::Euler(f[0], f[1], f[2]));
            else
                ctx.Warn(at + "/rotation", error);
        }
        if (o.contains("scale")) {
            if (ReadFloats(o["scale"], f, 3, error))
                target->SetLocalScale({f[0], f[1], f[2]});
            else
                ctx.Warn(at + "/scale", error);
        }
        if (o.contains("addComponent")) {
            ctx.path = at + "/addComponent";
            AddComponents(*target, nlohmann::json::array({o["addComponent"]}), ctx);
        }
        if (o.contains("addChild")) {
            ctx.path = at + "/addChild";
            // The new child goes into the target's scene. `depth` is passed on unchanged because
            // it counts nested templates, so a template that adds a copy of itself through an
            // override still reaches the limit in BuildObject().
            BuildObject(world, o["addChild"], target, target->GetScene(), ctx, depth);
        }
        ctx.path = at;
        // Comes after "addComponent", so a single entry can add a component and then set its
        // fields, provided the object had no other component of that type before it.
        if (o.contains("type")) {
            if (!o["type"].is_string()) {
                ctx.Warn(at + "/type", "expected a component type, found " + JsonTypeName(o["type"]));
            } else {
                std::string type = o["type"].get<std::string>();
                const TypeDesc* desc = nullptr;
                Component* comp = findComponent(type, desc);
                if (!comp) {
                    ctx.Warn(at + "/type", "the object \"" + target->Name() + "\" has no " + type);
                } else if (!o.contains("fields") || !o["fields"].is_object()) {
                    ctx.Warn(at + "/fields", "expected an object of settings");
                } else {
                    // No key is reserved here, unlike in a component's own entry: whatever stands
                    // inside "fields" is taken as a setting, and "comment" or "enabled" would be
                    // reported as unknown unless the type has a field of that name.
                    ctx.path = at + "/fields";
                    ApplyFields(*desc, desc->fromComponent(comp), o["fields"], ctx, {});
                }
            }
        }
        // Last, so an override can switch off what it has just set up.
        if (o.contains("active")) {
            if (o["active"].is_boolean())
                target->SetActive(o["active"].get<bool>());
            else
                ctx.Warn(at + "/active", "expected true or false, found " + JsonTypeName(o["active"]));
        }
    }
    ctx.path = base;
}

// Translates the extra keys of a template copy into ordinary overrides, grouped by key. If the
// template declares "speed" as {"path": "Body", "type": "Mover", "field": "speed"} and the copy
// says "speed": 4, the result is {"speed": [{"path": "Body", "type": "Mover", "fields": {"speed":
// 4}}]}. Nothing is applied here; BuildObject() does that once the copy exists.
nlohmann::json ContentLibrary::ParameterOverrides(const nlohmann::json& tree, const std::string& templateName,
                                                  const nlohmann::json& node, LoadContext& ctx) {
    nlohmann::json overrides = nlohmann::json::object();
    // A template built on another (its root a copy of it) has that one's parameters too; its own come
    // first. The paths of both start at the same root.
    std::vector<std::pair<std::string, const nlohmann::json*>> chain;
    const nlohmann::json* current = &tree;
    std::string currentName = templateName;
    // The limit ends the walk when templates are built on each other in a circle. A template that
    // cannot be read also ends it, and its error is dropped here because BuildObject() reports the
    // same failure when it builds that root.
    for (int depth = 0; current && depth < 32; ++depth) {
        const std::string file = "templates/" + currentName + ".json";
        if (current->contains("parameters")) {
            if ((*current)["parameters"].is_object())
                chain.emplace_back(file, &(*current)["parameters"]);
            else
                ctx.Warn(ctx.path + "/template",
                         file + ": /parameters: expected an object of parameters, found " +
                             JsonTypeName((*current)["parameters"]));
        }
        const nlohmann::json& root = (*current)["root"];
        if (!root.contains("template") || !root["template"].is_string()) break;
        currentName = root["template"].get<std::string>();
        std::string ignored;
        current = FindTemplate(currentName, ignored);
    }
    for (auto& [key, value] : node.items()) {
        if (IsOneOf(kObjectKeys, key)) continue;
        const std::string at = ctx.path + "/" + key;
        const nlohmann::json* parameters = nullptr;
        std::string file;
        // The chain runs from the copied template towards the ones it is built on, so a parameter
        // declared again in the outer template hides the inherited one of the same name.
        for (auto& [f, p] : chain)
            if (p->contains(key)) {
                parameters = p;
                file = f;
                break;
            }
        if (!parameters) {
            ctx.Warn(at, "unknown object key \"" + key + "\" (and no parameter of templates/" + templateName +
                             ".json)");
            continue;
        }
        const nlohmann::json& declared = (*parameters)[key];
        const std::string declaredAt = file + ": /parameters/" + key;
        // One parameter may drive several settings. A single declaration is wrapped in a list so
        // that both forms share the loop, while `where` adds an index just for a real list:
        // "/parameters/size" against "/parameters/size/1".
        nlohmann::json targets = declared.is_array() ? declared : nlohmann::json::array({declared});
        for (size_t i = 0; i < targets.size(); ++i) {
            const nlohmann::json& t = targets[i];
            const std::string where = declared.is_array() ? declaredAt + "/" + std::to_string(i) : declaredAt;
            nlohmann::json o = nlohmann::json::object();
            // Without a path the override falls to the root of the copy.
            if (t.is_object() && t.contains("path")) o["path"] = t["path"];
            if (t.is_object() && t.contains("type") && t.contains("field") && t["field"].is_string()) {
                o["type"] = t["type"];
                o["fields"] = {{t["field"].get<std::string>(), value}};
            } else if (t.is_object() && t.contains("object") && t["object"].is_string() &&
                       IsOneOf(kParameterObjectKeys, t["object"].get<std::string>())) {
                // For a target such as {"object": "scale"} the value is stored under "scale", the
                // same key a hand-written override would use, so ApplyOverrides() also checks its
                // form.
                o[t["object"].get<std::string>()] = value;
            } else {
                ctx.Warn(at, where +
                                 ": expected {\"path\", \"type\", \"field\"} or {\"path\", \"object\": "
                                 "\"position\" | \"rotation\" | \"scale\" | \"layer\" | \"active\"}");
                continue;
            }
            // Indexing a new key gives null, and push_back() turns that into a list. A parameter
            // without one usable target leaves no key. The JSON library keeps object keys sorted,
            // so parameters are later applied in alphabetical order: if "a" and "b" set the same
            // field, "b" wins.
            overrides[key].push_back(std::move(o));
        }
    }
    return overrides;
}

// Builds one node with everything below it and returns its object. Null comes back when the node
// is not an object, the nesting is too deep or its template cannot be built; other mistakes are
// logged and the object is kept. The caller opens and closes the world's build around the
// outermost call and activates the result.
Object* ContentLibrary::BuildObject(World& world, const nlohmann::json& node, Object* parent, Scene* scene,
                                    LoadContext& ctx, int depth) {
    if (!node.is_object()) {
        ctx.Warn(ctx.path, "expected an object, found " + JsonTypeName(node));
        return nullptr;
    }
    // `depth` grows by one when a template's root is built, not for each child, so a deep
    // hierarchy is no problem. A template that contains a copy of itself climbs one level per copy
    // and stops at 33.
    if (depth > 32) {
        ctx.Warn(ctx.path, "templates nested too deeply (a template that copies itself?)");
        return nullptr;
    }
    // A copy's other keys are its template's parameters, checked once the template is read.
    if (!node.contains("template"))
        for (auto& [key, value] : node.items())
            if (!IsOneOf(kObjectKeys, key))
                ctx.Warn(ctx.path + "/" + key, "unknown object key \"" + key + "\"");

    // ctx.path moves along with the part being read, so the start is kept for the messages below
    // and put back before returning.
    std::string base = ctx.path;
    Object* object = nullptr;
    nlohmann::json parameterOverrides = nlohmann::json::object();
    if (node.contains("template")) {
        if (!node["template"].is_string()) {
            ctx.Warn(base + "/template", "expected a template name, found " + JsonTypeName(node["template"]));
            return nullptr;
        }
        std::string name = node["template"].get<std::string>();
        std::string error;
        const nlohmann::json* tree = FindTemplate(name, error);
        if (!tree) {
            ctx.Warn(base + "/template", error.empty() ? "no template \"" + name + "\"" : error);
            return nullptr;
        }
        parameterOverrides = ParameterOverrides(*tree, name, node, ctx);
        // The template gets a context of its own, so warnings name the template's file and its ids
        // are kept apart from those of the file that copies it. Two copies of one template can
        // therefore use the same ids without a clash.
        LoadContext inner(*this, "templates/" + name + ".json");
        inner.path = "/root";
        // The template's root is built straight under `parent`: it becomes the copy itself, with
        // no wrapper object in between. References inside the template are then resolved before
        // the copying file changes anything.
        object = BuildObject(world, (*tree)["root"], parent, scene, inner, depth + 1);
        inner.ResolveAll();
        if (!object) return nullptr;
    } else {
        std::string name = "Object";
        if (node.contains("name")) {
            if (node["name"].is_string())
                name = node["name"].get<std::string>();
            else
                ctx.Warn(base + "/name", "expected a string, found " + JsonTypeName(node["name"]));
        }
        object = &world.CreateObject(name, parent, scene);
    }
    // A copy that gives no name keeps the one from the template's root.
    if (node.contains("template") && node.contains("name") && node["name"].is_string())
        object->SetName(node["name"].get<std::string>());
    // Registered before the scope for a copy's additions is opened, so the id of a copy belongs to
    // the surrounding file's ids and not to those additions.
    if (node.contains("id")) {
        if (!node["id"].is_string())
            ctx.Warn(base + "/id", "expected a string, found " + JsonTypeName(node["id"]));
        else if (!ctx.AddObjectId(node["id"].get<std::string>(), object))
            ctx.Warn(base + "/id", "the id \"" + node["id"].get<std::string>() + "\" is used twice here");
    }
    // What the user of a template adds to its copy gets ids of its own.
    int outerScope = node.contains("template") ? ctx.PushScope() : -1;
    // From here on a plain object and a template copy are treated alike. On a copy, a layer or
    // transform given here replaces what the template's root set, and a key left out keeps the
    // template's value.
    if (node.contains("layer")) {
        const auto& l = node["layer"];
        if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32) {
            object->SetLayer(l.get<int>());
        } else if (l.is_string() && LayerIndex(l.get<std::string>()) >= 0) {
            object->SetLayer(LayerIndex(l.get<std::string>()));
        } else {
            ctx.Warn(base + "/layer", "unknown layer " + l.dump());
        }
    }
    std::string error;
    float f[3];
    if (node.contains("position")) {
        if (ReadFloats(node["position"], f, 3, error))
            object->SetLocalPosition({f[0], f[1], f[2]});
        else
            ctx.Warn(base + "/position", error);
    }
    if (node.contains("rotation")) {
        if (ReadFloats(node["rotation"], f, 3, error))
            object->SetLocalRotation(Quat::Euler(f[0], f[1], f[2]));
        else
            ctx.Warn(base + "/rotation", error);
    }
    if (node.contains("scale")) {
        if (ReadFloats(node["scale"], f, 3, error))
            object->SetLocalScale({f[0], f[1], f[2]});
        else
            ctx.Warn(base + "/scale", error);
    }
    // On a copy these are added to the components the template already gave it; changing one of
    // those takes an override or a parameter.
    if (node.contains("components")) {
        ctx.path = base + "/components";
        AddComponents(*object, node["components"], ctx);
    }
    if (node.contains("children")) {
        const auto& children = node["children"];
        if (!children.is_array()) {
            ctx.Warn(base + "/children", "expected a list of objects, found " + JsonTypeName(children));
        } else {
            // The result of a child is not needed, since it was created under `object`. A child
            // that fails has logged its reason, and its siblings are still built.
            for (size_t i = 0; i < children.size(); ++i) {
                ctx.path = base + "/children/" + std::to_string(i);
                BuildObject(world, children[i], object, scene, ctx, depth);
            }
        }
    }
    // Parameters first, so the copy's own overrides can still refine what they set.
    for (auto& [key, list] : parameterOverrides.items()) {
        // Warnings from a parameter thus point at the key the user wrote in the copy, such as
        // "/objects/3/speed", and not at the template's declaration.
        ctx.path = base + "/" + key;
        ApplyOverrides(*object, list, ctx, world, depth);
    }
    // Comes after components and children, so an override path can also name a child that this
    // node added itself.
    if (node.contains("overrides")) {
        ctx.path = base + "/overrides";
        ApplyOverrides(*object, node["overrides"], ctx, world, depth);
    }
    ctx.path = base;
    // Pairs with PushScope() above. The early returns all lie before that call, so none of them
    // leaves a scope open.
    if (outerScope >= 0) ctx.PopScope(outerScope);
    // Activity last, so the loaded tree runs no hooks of objects authored inactive.
    if (node.contains("active")) {
        // In a template copy the inner call has already applied the activity of the template's
        // root, so a value given here has the last word.
        if (node["active"].is_boolean())
            object->SetActive(node["active"].get<bool>());
        else
            ctx.Warn(base + "/active", "expected true or false, found " + JsonTypeName(node["active"]));
    }
    return object;
}

// Reads the scene file anew at each call; scenes are not cached. Returns null when the file cannot
// be read or has no list of objects, and in both cases the world gets no new scene.
Scene* ContentLibrary::LoadScene(World& world, const std::string& name) {
    World::CurrentScope scope(world);
    // The first library to load into a world becomes its content; a world that already has one
    // keeps it.
    if (!world.Content()) world.SetContent(this);
    std::string file = "scenes/" + name + ".json";
    std::string error;
    auto tree = ReadJson(file, error);
    if (!tree) {
        // Marks a file that exists but cannot be read, as opposed to one that is absent.
        // CheckAll() reads the mark and clears it before each scene.
        if (std::filesystem::exists(root / file)) fatalError = error;
        Log::Warning("content", error);
        return nullptr;
    }
    if (!tree->is_object() || !(*tree)["objects"].is_array()) {
        Log::Warning("content", file + ": expected an object with a list \"objects\"");
        return nullptr;
    }
    // Stays -1 for a scene that scenes.json does not list. If a name is listed twice the later
    // place counts: in ["Menu", "Level", "Menu"], "Menu" gets 2.
    int index = -1;
    for (size_t i = 0; i < sceneList.size(); ++i)
        if (sceneList[i] == name) index = static_cast<int>(i);
    Scene& scene = world.CreateScene(name, index);
    LoadContext ctx(*this, file);
    world.BeginBuild();
    std::vector<Object*> roots;
    const auto& objects = (*tree)["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        ctx.path = "/objects/" + std::to_string(i);
        // Roots that failed are left out, so the list holds no null when it is activated below.
        if (Object* o = BuildObject(world, objects[i], nullptr, &scene, ctx, 0)) roots.push_back(o);
    }
    // The order matters. References can point forward to objects further down the file, so they
    // are resolved after the last root is built; missing ones are judged after that. Activation
    // comes last and takes the roots together, so that OnCreate hooks find the whole tree in
    // place.
    ctx.ResolveAll();
    ReportMissingReferences();
    world.EndBuild();
    world.ActivateNewTrees(roots);
    Log::Info("content", "loaded the scene " + name);
    if (EventStream::Enabled()) EventStream::Emit("scene_loaded", {{"name", name}});
    return &scene;
}

// Copies a template that has already been looked up. A TemplateRef taken before ReloadFromDisk()
// still points at the retired tree and goes on copying the old content until its owner looks the
// name up again.
Object* ContentLibrary::Instantiate(World& world, const TemplateRef& templ, Object* parent) {
    World::CurrentScope scope(world);
    if (!world.Content()) world.SetContent(this);
    if (!templ.tree) {
        Log::Warning("content", "no template \"" + templ.name + "\" to copy");
        return nullptr;
    }
    LoadContext ctx(*this, "templates/" + templ.name + ".json");
    ctx.path = "/root";
    world.BeginBuild();
    // Without a parent the scene is passed as null, and the world is left to place the object.
    // When nothing could be built, the steps below still run so that the build is closed, and null
    // is returned.
    Object* o =
        BuildObject(world, (*templ.tree)["root"], parent, parent ? parent->GetScene() : nullptr, ctx, 0);
    ctx.ResolveAll();
    ReportMissingReferences();
    world.EndBuild();
    if (o) world.ActivateNewTree(*o);
    return o;
}

Object* ContentLibrary::Instantiate(World& world, const std::string& templateName, Object* parent) {
    std::string error;
    // Looks the name up at each call, which reads the disk just until the template is cached. A
    // caller that copies often can keep a TemplateRef and use the other overload.
    TemplateRef ref{templateName, FindTemplate(templateName, error)};
    if (!ref.tree) {
        Log::Warning("content", error);
        return nullptr;
    }
    return Instantiate(world, ref, parent);
}

void ContentLibrary::ReloadFromDisk() {
    // Old trees and assets are set aside, not freed, because TemplateRefs and other holders of the
    // raw pointers may still use them. Memory therefore grows with each reload. Objects already
    // built are not changed.
    for (auto& [name, tree] : templates) retiredTemplates.push_back(std::move(tree));
    templates.clear();
    for (auto& [path, asset] : assets) retiredAssets.push_back(std::move(asset));
    assets.clear();
    // The caches are empty by now, so a hook that looks up a template or asset gets it from the
    // disk. scenes.json and layers.json are not read again here.
    for (ReloadHook hook : ReloadHooks()) hook(*this);
    Log::Info("content", "templates and assets will be read again from " + root.string());
}

bool ContentLibrary::AddReloadHook(ReloadHook hook) {
    auto& hooks = ReloadHooks();
    // Hooks are compared by function address, so registering the same one twice is harmless and
    // returns false.
    if (std::find(hooks.begin(), hooks.end(), hook) != hooks.end()) return false;
    hooks.push_back(hook);
    return true;
}

bool ContentLibrary::AddFolderCheck(FolderCheck check) {
    auto& checks = FolderChecks();
    if (std::find(checks.begin(), checks.end(), check) != checks.end()) return false;
    checks.push_back(check);
    return true;
}

// Loads the whole content once and returns the number of problems, 0 when none was found. The log
// capture has to come first, because the final count is taken from the warnings it collects.
int ContentLibrary::CheckAll() {
    LogCapture capture;
    int problems = 0;
    auto fail = [&](const std::string& message) {
        Log::Warning("content", message);
        ++problems;
    };
    std::string error;
    // Without an index there is no scene list to check and no layer names to build with, so the
    // check ends with this one problem.
    if (!LoadIndex(error)) {
        fail(error);
        return problems;
    }
    if (sceneList.empty())
        fail("scenes.json: /scenes: the scene list is empty; the game starts with its first scene");
    for (size_t i = 0; i < sceneList.size(); ++i) {
        const std::string& name = sceneList[i];
        const std::string where = "scenes.json: /scenes/" + std::to_string(i) + ": ";
        // With an error code the file tests give false for a path the system refuses, where the
        // plain overloads would throw and end the check.
        std::error_code ec;
        const std::filesystem::path file = root / "scenes" / (name + ".json");
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
            fail(where + "\"" + name + "\" is not a scene name (a file name in scenes/, without \".json\")");
        else if (!std::filesystem::exists(file, ec))
            fail(where + "the scene \"" + name + "\" has no file scenes/" + name + ".json");
        else if (!std::filesystem::is_regular_file(file, ec))
            fail(where + "scenes/" + name + ".json is not a file");
    }

    // Lists the files of a folder and its subfolders in the form the loaders take:
    // assets/guns/pistol.json becomes "guns/pistol". The order of a directory walk is unspecified,
    // so sorting keeps the reports alike from run to run. A missing folder gives an empty list.
    auto jsonFiles = [&](const std::string& folder) {
        std::vector<std::string> names;
        std::filesystem::path dir = root / folder;
        if (!std::filesystem::exists(dir)) return names;
        for (auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::string rel =
                std::filesystem::relative(entry.path(), dir).replace_extension("").generic_string();
            names.push_back(rel);
        }
        std::sort(names.begin(), names.end());
        return names;
    };

    // The content is built for real but in a world of its own, with hooks switched off, so that
    // components are created and filled without starting to play.
    World scratch;
    scratch.SetHooksEnabled(false);
    std::map<const Component*, ContentOrigin> origin;
    origins = &origin;
    // Declared after the map and so destroyed before it: `origins` is null again by the time the
    // map goes, even if an exception leaves the function.
    struct StopRecording {
        ContentLibrary* library;
        ~StopRecording() { library->origins = nullptr; }
    } stopRecording{this};
    // Takes the files found on disk, so a scene missing from scenes.json is checked too.
    // LoadScene() logs its own warnings; the counter here adds the files that could not be read.
    for (const std::string& name : jsonFiles("scenes")) {
        fatalError.clear();
        LoadScene(scratch, name);
        if (!fatalError.empty()) ++problems;
    }
    for (const std::string& name : jsonFiles("templates")) {
        std::string err;
        // Looked up first so that a template that cannot be read is counted here. One that can is
        // then copied, because mistakes in its objects and settings come to light during a build.
        if (!FindTemplate(name, err)) {
            fail(err);
            continue;
        }
        Instantiate(scratch, name, nullptr);
    }
    for (const std::string& path : jsonFiles("assets")) {
        std::string err;
        if (!LoadAsset(path, err)) fail(err);
    }
    // These run last, when scenes, templates and assets are loaded, since they compare files with
    // one another.
    for (FolderCheck check : FolderChecks()) check(*this);
    ContentCheck crossFile(*this, scratch, origin);
    for (ContentCheck::Rule rule : ContentCheck::Rules()) rule(crossFile);
    // Every warning logged while loading is a problem; the ones counted above were logged too. A
    // template copied by several scenes repeats its own warnings word for word: count those once.
    std::vector<std::string> warnings = capture.Warnings();
    // unique() drops just neighbours that are equal, so the warnings have to be sorted first.
    std::sort(warnings.begin(), warnings.end());
    int distinct = static_cast<int>(std::unique(warnings.begin(), warnings.end()) - warnings.begin());
    // The two counts overlap, so they are not added. One unreadable scene and three bad settings
    // give `problems` 1 and `distinct` 4, and the answer is 4. Mistakes found by the rules are not
    // in `problems`; they enter through the warnings they log.
    return std::max(problems, distinct);
}

// ---------------------------------------------------------------- records and references

bool ReadRecord(const TypeDesc& desc, void* self, const nlohmann::json& v, LoadContext& ctx,
                std::string& error) {
    // A value that is not an object is the one case that returns false. Bad settings inside a
    // record are logged and skipped, and the record still counts as read, with its earlier values
    // where nothing valid was given.
    if (!v.is_object()) {
        error = "expected an object, found " + JsonTypeName(v);
        return false;
    }
    // A setting can itself be a record and lead back here, so each level keeps its own base and
    // restores it before returning.
    std::string base = ctx.path;
    for (auto& [key, value] : v.items()) {
        if (key == "comment") continue;
        ctx.path = base + "/" + key;
        const FieldDesc* field = desc.FindField(key);
        if (!field) {
            ctx.Warn(ctx.path,
                     "unknown setting \"" + key + "\" of " + (desc.name.empty() ? "this record" : desc.name));
            continue;
        }
        std::string err;
        if (!field->read(self, value, ctx, err) && !err.empty()) ctx.Warn(ctx.path, err);
    }
    ctx.path = base;
    return true;
}

}  // namespace eng
