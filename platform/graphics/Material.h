#pragma once
// Materials: named colour, float, vector and picture properties. "_Color" is the main colour (its
// alpha below 1 draws see-through) and "_MainTex" the picture on the mesh; skins set others
// ("_EmissionColor", ...). A material file is shared by every renderer that names it; a renderer
// that changes its own look takes a copy first (Renderer::GetMaterial).
//
// Content: content/materials/NAME.json, named "NAME" (or "materials/NAME") by renderers:
//   {"type": "Material",
//    "colors":   {"_Color": [r, g, b, a], "_EmissionColor": [r, g, b]},
//    "floats":   {"_Glossiness": 0.3},
//    "vectors":  {"_Tiling": [x, y, z, w]},
//    "textures": {"_MainTex": "face:victory"}}          picture names of Pictures::Find
// Files load once per content library and live as long as it: a second world on a library of its own
// (a content check, a floor plan) has materials of its own, and its skins cannot recolour the game's.
// Main thread only.

#include <cstdint>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/render/Picture.h"

namespace eng {

class LoadContext;

enum class MaterialPropertyKind : std::uint8_t { Color, Float, Vector, Texture };

// The four tables of a material file, as read; Material::OnLoaded turns them into properties.
struct MaterialColorTable {
    std::vector<std::pair<std::string, Color>> entries;
};
struct MaterialFloatTable {
    std::vector<std::pair<std::string, float>> entries;
};
struct MaterialVectorTable {
    std::vector<std::pair<std::string, glm::vec4>> entries;
};
struct MaterialTextureTable {
    std::vector<std::pair<std::string, Picture>> entries;
};

class Material : public Asset {
public:
    static void Describe(TypeBuilder<Material>& t);

    Material() = default;
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    static std::uint32_t PropertyToId(std::string_view name);

    bool HasProperty(std::string_view name) const { return Find(PropertyToId(name)) != nullptr; }
    // Missing properties read as white, 0, zero and no picture.
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    glm::vec4 GetVector(std::string_view name) const;
    Picture GetTexture(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    void SetFloat(std::string_view name, float value);
    void SetVector(std::string_view name, glm::vec4 value);
    void SetTexture(std::string_view name, Picture value);
    // By picture name; false (and the property unchanged) for an unknown name.
    bool SetTexture(std::string_view name, std::string_view pictureName);

    // "_Color" and "_MainTex", kept at hand for drawing.
    Color MainColor() const { return mainColor; }
    Picture MainTexture() const { return mainTexture; }
    void SetMainColor(Color value) { SetColor("_Color", value); }
    void SetMainTexture(Picture value) { SetTexture("_MainTex", value); }
    std::size_t PropertyCount() const { return properties.size(); }
    // The file's name under content/materials ("" for materials made in code).
    const std::string& Name() const { return name; }

    void OnLoaded() override;

    // The material of content/materials/NAME.json ("NAME" or "materials/NAME"), loaded once per
    // content library; null with `error` set when missing or broken (problems inside are warnings of
    // `ctx`).
    static Material* Load(LoadContext& ctx, std::string_view name, std::string& error);
    // The same outside a file load; problems are logged.
    static Material* Load(ContentLibrary& library, std::string_view name);
    // The content library's reload hook: every material read from `library` is read again in place.
    static void ReloadAll(ContentLibrary& library);
    // --check-content reads every material file, named by a renderer or not.
    static void CheckFolder(ContentLibrary& library);

private:
    struct Property {
        std::uint32_t id = 0;
        std::string name;
        MaterialPropertyKind kind = MaterialPropertyKind::Color;
        glm::vec4 value{0.0f};
        Picture picture = Picture::White;
    };
    const Property* Find(std::uint32_t id) const;
    Property& Touch(std::string_view name, MaterialPropertyKind kind);

    MaterialColorTable colors;
    MaterialFloatTable floats;
    MaterialVectorTable vectors;
    MaterialTextureTable textures;
    std::vector<Property> properties;
    std::string name;
    Color mainColor = Color::White();
    Picture mainTexture = Picture::White;
};

template <>
struct FieldCodec<MaterialColorTable> {
    static bool Read(MaterialColorTable& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const MaterialColorTable& t, nlohmann::json& out);
};
template <>
struct FieldCodec<MaterialFloatTable> {
    static bool Read(MaterialFloatTable& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const MaterialFloatTable& t, nlohmann::json& out);
};
template <>
struct FieldCodec<MaterialVectorTable> {
    static bool Read(MaterialVectorTable& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(const MaterialVectorTable& t, nlohmann::json& out);
};
template <>
struct FieldCodec<MaterialTextureTable> {
    static bool Read(MaterialTextureTable& out, const nlohmann::json& v, LoadContext& ctx,
                     std::string& error);
    static void Write(const MaterialTextureTable& t, nlohmann::json& out);
};
// A renderer's "material" names a file of content/materials.
template <>
struct FieldCodec<Material*> {
    static bool Read(Material*& out, const nlohmann::json& v, LoadContext& ctx, std::string& error);
    static void Write(Material* const& m, nlohmann::json& out);
};

}  // namespace eng
