#pragma once
// The game's content folder: the scene list, layer names, scenes, object templates and settings assets,
// all JSON (comments allowed).
//
//   scenes.json           {"scenes": ["Game", "UI", "SCN_Level_1", ...]}   the build's scene list
//   layers.json           {"layers": [names of layers 0..31], ...}          physics layer names
//   scenes/NAME.json      {"objects": [object, ...]}
//   templates/NAME.json   {"root": object}                                   NAME may hold folders
//   assets/PATH.json      {"type": "AssetType", setting: value, ...}
//
// An object: {"name", "id", "layer", "active", "position", "rotation" (Euler degrees), "scale",
//   "components": [{"type": "TypeName", "id", "enabled", setting: value, ...}], "children": [...]}
// or a copy of a template: {"template": "NAME", "name", "id", "position", ..., "children": [...],
//   "overrides": [...]}. A template's root may itself be such a copy (a template built on another).
// Each override names an object of the copy by "path" (none: the copy's root) and does any of:
//   "type": "TypeName", "fields": {setting: value}     sets settings of its first component of that type
//   "layer", "position", "rotation", "scale", "active"  as in an object
//   "addChild": object, "addComponent": component      adds one
//   "remove": true, "removeComponent": "TypeName"      removes the object, or its first such component
// A template may declare parameters: {"parameters": {"detect": {"path": "", "type": "Enemy", "field":
//   "delayToDetectPlayer"}, "end": {"path": "LevelEnd", "object": "position"}, ...}, "root": ...}
//   (a parameter may also be a list of such targets, all set to the same value). A copy then writes
//   "detect": 0.3 beside its other keys; each parameter is an override of the copy, applied after
//   its children and before its own "overrides".
// References: "#id" names an object or component of the same file, "#id/Child/Path" an object below
// it; templates and assets are named by their path without ".json". What a copy's user adds to it
// (children, components, overrides) has ids of its own: the same id can be declared in every copy,
// and a reference there sees the copy's ids first, then the file's. The template's own ids stay inside
// the template. An id declared twice at one level is a warning.
//
// Bad content (unknown type or field, wrong type, dangling reference) is a warning naming the file,
// the JSON path inside it and what is wrong, and the item is skipped. A file that cannot be parsed
// stops its load with what was expected and what was found.

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/TemplateRef.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/core/TypeLocals.h"

namespace eng {

class LoadContext;
struct TypeDesc;
class Component;

class World;
class Scene;
class Object;
struct ContentOrigin;

class ContentLibrary {
public:
    explicit ContentLibrary(std::filesystem::path root);
    ~ContentLibrary();

    const std::filesystem::path& Root() const { return root; }

    // Reads the scene list and the layer names. False, with `error` set, when they are missing or broken.
    bool LoadIndex(std::string& error);
    const std::vector<std::string>& SceneList() const { return sceneList; }
    std::string SceneNameAt(int index) const;

    // Builds the named scene into `world` and runs its hooks. Null when it cannot be loaded (logged).
    // A world with no content set reads this library from then on (LoadScene and Instantiate).
    Scene* LoadScene(World& world, const std::string& name);
    // Copies a template under `parent` (a root of the parent's or the first scene if none) and runs
    // its creation and enable hooks. Null when the template is missing (logged).
    Object* Instantiate(World& world, const TemplateRef& templ, Object* parent);
    Object* Instantiate(World& world, const std::string& templateName, Object* parent);

    const nlohmann::json* FindTemplate(const std::string& name, std::string& error);
    Asset* LoadAsset(const std::string& path, std::string& error);
    template <typename T>
    T* LoadAsset(const std::string& path) {
        std::string error;
        Asset* a = LoadAsset(path, error);
        return dynamic_cast<T*>(a);
    }

    int LayerIndex(std::string_view name) const;
    const std::string& LayerName(int index) const;
    const nlohmann::json& LayersJson() const;

    // Loads every scene, template and asset (no hooks run), runs every registered folder check and
    // every cross-file rule (ContentCheck.h), and returns how many problems were found; each is logged
    // as a warning.
    int CheckAll();
    // A check of a content folder that a module reads itself (materials, animation, sounds); it logs
    // each problem as a warning. Added by its module's RegisterTypes(); added again, it runs once.
    using FolderCheck = void (*)(ContentLibrary& library);
    static bool AddFolderCheck(FolderCheck check);

    // Forgets what was read of templates and assets, so the next use reads the files again (a designer
    // edits a floor and restarts it), and runs every registered reload (materials re-read in place).
    // What was read before stays alive for the objects still built from it.
    void ReloadFromDisk();
    using ReloadHook = void (*)(ContentLibrary& library);
    static bool AddReloadHook(ReloadHook hook);

    // What a module keeps for this library alone (the materials read from it), made on first use and
    // gone with the library; the worlds that read the library share it, as they share its assets.
    template <typename T>
    T& Local() {
        return locals.template Get<T>();
    }

    // Set when a file could not be parsed (the message names the file and what was expected).
    const std::string& FatalError() const { return fatalError; }
    void ClearFatalError() { fatalError.clear(); }

    // Reads and parses a content file; null with `error` on failure.
    std::unique_ptr<nlohmann::json> ReadJson(const std::filesystem::path& relative, std::string& error) const;

private:
    Object* BuildObject(World& world, const nlohmann::json& node, Object* parent, Scene* scene,
                        LoadContext& ctx, int depth);
    void AddComponents(Object& object, const nlohmann::json& list, LoadContext& ctx);
    void ApplyFields(const TypeDesc& desc, void* self, const nlohmann::json& node, LoadContext& ctx,
                     std::span<const std::string_view> reserved);
    // The overrides that a copy's parameters stand for (the template's "parameters"), a list per
    // parameter.
    nlohmann::json ParameterOverrides(const nlohmann::json& tree, const std::string& templateName,
                                      const nlohmann::json& node, LoadContext& ctx);
    void ApplyOverrides(Object& instance, const nlohmann::json& list, LoadContext& ctx, World& world,
                        int depth);
    // Once the whole load has resolved: each required reference (TypeBuilder::Required) that the
    // content left out, reported once a run with its file, path and object.
    void ReportMissingReferences();

    std::filesystem::path root;
    std::vector<std::string> sceneList;
    std::vector<std::string> layerNames;
    std::unique_ptr<nlohmann::json> layersJson;  // never null
    std::map<std::string, std::unique_ptr<nlohmann::json>> templates;
    std::map<std::string, std::unique_ptr<Asset>> assets;
    std::set<std::string> assetsLoading;
    std::vector<std::unique_ptr<nlohmann::json>> retiredTemplates;
    std::vector<std::unique_ptr<Asset>> retiredAssets;
    std::string fatalError;
    TypeLocals<ContentLibrary> locals;
    struct LoadedComponent {
        Component* component;
        const TypeDesc* desc;
        const nlohmann::json* node;  // its entry, alive until the load returns
        std::string file, path;
    };
    std::vector<LoadedComponent> withRequiredFields;
    std::set<std::string> reportedMissing;
    // While CheckAll runs: where each loaded component was written, for the cross-file rules.
    std::map<const Component*, ContentOrigin>* origins = nullptr;

    friend bool ReadRecord(const TypeDesc&, void*, const nlohmann::json&, LoadContext&, std::string&);
};

}  // namespace eng
