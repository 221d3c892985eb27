#pragma once
// One mesh at the object's transform: a built-in kind ("box", "sphere", "capsule", "cylinder",
// "plane", "quad") or a mesh the scene registered with the RenderService's MeshLibrary by name.
// Content: {"type": "MeshRenderer", "mesh": "capsule", "material": "chair_black", "castShadows": true}

#include <string>

#include "platform/graphics/Renderer.h"

namespace eng {

class MeshRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<MeshRenderer>& t);

    std::string mesh = "box";

    void SetMesh(std::string name);
    void SetMesh(MeshKind kind);
    // The mesh drawn; an unknown name draws nothing (warned once).
    bool ResolvedMesh(RenderService& service, MeshId& out);

    void Draw(RenderFrame& frame, RenderService& service) override;

private:
    MeshId meshId = 0;
    std::uint32_t resolvedGeneration = 0;
    bool resolved = false;
    bool found = false;
};

}  // namespace eng
