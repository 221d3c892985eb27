/*
 * Draws one named mesh with the renderer's material. Draw asks ResolvedMesh for the mesh id and
 * adds nothing when that fails; the id is kept between frames until SetMesh or a new library
 * generation makes it stale.
 */
#include "platform/graphics/MeshRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/graphics/RenderService.h"

namespace eng {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Base<Renderer>().Field("mesh", &MeshRenderer::mesh);
}

// Rename through here: a direct write to `mesh` keeps the old id until the library changes.
void MeshRenderer::SetMesh(std::string name) {
    mesh = std::move(name);
    resolved = false;
}

void MeshRenderer::SetMesh(MeshKind kind) {
    // Indexed by the enum's value, so the order must match MeshKind.
    static const char* const kNames[] = {"box", "sphere", "capsule", "cylinder", "plane", "quad"};
    SetMesh(kNames[static_cast<int>(kind)]);
}

bool MeshRenderer::ResolvedMesh(RenderService& service, MeshId& out) {
    // Looked up once, and again only after the scene's meshes change.
    if (!resolved || resolvedGeneration != service.Meshes().Generation()) {
        // A name still missing after a library change is not warned about again; SetMesh clears
        // `resolved`, so a new name is.
        bool wasMissing = resolved && !found;
        found = service.Meshes().Find(mesh, meshId);
        if (!found && !wasMissing)
            Log::Warning("render",
                         "MeshRenderer on \"" + GetObject().Name() + "\": no mesh named \"" + mesh + "\"");
        resolved = true;
        resolvedGeneration = service.Meshes().Generation();
    }
    out = meshId;
    return found;
}

void MeshRenderer::Draw(RenderFrame& frame, RenderService& service) {
    MeshId id;
    if (!ResolvedMesh(service, id)) return;
    frame.meshes.push_back(MakeDraw(id, GetObject().LocalToWorld(), DrawMaterial()));
}

}  // namespace eng
