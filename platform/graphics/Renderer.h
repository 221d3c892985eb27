#pragma once
// The base of everything that draws into the world part of the RenderFrame. An enabled renderer on
// an active object is listed by the world's RenderService and asked to draw once per frame, in the
// Render phase.
//
// Materials: `material` is shared with every renderer that names the same file. GetMaterial()
// gives this renderer its own copy on first use (made from the shared one), so a skin can recolour
// one character without touching the others; SetSharedMaterial drops that copy.

#include <memory>

#include "platform/core/Component.h"
#include "platform/graphics/Material.h"
#include "platform/render/RenderFrame.h"

namespace eng {

class RenderService;

class Renderer : public Component {
public:
    static void Describe(TypeBuilder<Renderer>& t);
    ~Renderer() override;

    // --- settings
    Material* material = nullptr;  // none: plain white
    bool castShadows = true;
    // Mixed over the material's colour by its alpha (0: none): a hit flash without a material copy.
    Color flash{1, 1, 1, 0};
    // Multiplies the material's alpha: a fade without a material copy.
    float alpha = 1;

    Material* SharedMaterial() const { return material; }
    void SetSharedMaterial(Material* shared);
    // This renderer's own material, copied from the shared one the first time (allocates once).
    Material& GetMaterial();
    bool HasOwnMaterial() const { return own != nullptr; }
    // What the renderer draws with: its own copy if it has one, else the shared material (or null).
    const Material* DrawMaterial() const { return own ? own.get() : material; }

    // Appends this renderer's draws; called in the Render phase for enabled renderers only.
    virtual void Draw(RenderFrame& frame, RenderService& service) = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // A mesh draw with the material's colour and picture.
    MeshDraw MakeDraw(MeshId mesh, const glm::mat4& model, const Material* with) const;

private:
    friend class RenderService;
    std::unique_ptr<Material> own;
    int serviceSlot = -1;
};

}  // namespace eng
