/*
 * Hands the graphics types to the type registry under the names content files use, then hooks
 * materials into the library's folder check and reload.
 */
#include "platform/graphics/RegisterTypes.h"

#include "platform/core/ContentLibrary.h"
#include "platform/core/TypeRegistry.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/LineRenderer.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SkinnedMeshRenderer.h"

namespace eng::graphics {

void RegisterTypes() {
    // Renderer is described for the renderers built on it; content never makes one.
    TypeRegistry::RegisterComponent<Light>("Light");
    TypeRegistry::RegisterComponent<LineRenderer>("LineRenderer");
    TypeRegistry::RegisterAsset<Material>("Material");
    TypeRegistry::RegisterComponent<MeshRenderer>("MeshRenderer");
    // Parts live by value inside a SkinnedMeshRenderer, so they are a record rather than a
    // component.
    TypeRegistry::RegisterRecord<BonePart>("BonePart");
    TypeRegistry::RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");

    ContentLibrary::AddFolderCheck(&Material::CheckFolder);
    // Rereading in place keeps the Material pointers held by renderers valid.
    ContentLibrary::AddReloadHook(&Material::ReloadAll);
}

}  // namespace eng::graphics
