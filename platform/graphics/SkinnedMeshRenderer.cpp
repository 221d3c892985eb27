/*
 * Draws a body as separate meshes, each following one bone. On its first draw a part looks up its
 * mesh and has its bone checked; later frames reuse the stored id and compute only the part's
 * placement.
 */
#include "platform/graphics/SkinnedMeshRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/graphics/RenderService.h"

namespace eng {

void BonePart::Describe(TypeBuilder<BonePart>& t) {
    t.Field("bone", &BonePart::bone)
        .Field("mesh", &BonePart::mesh)
        .Field("offset", &BonePart::offset)
        .Field("rotation", &BonePart::rotation)
        .Field("scale", &BonePart::scale)
        .Field("material", &BonePart::material);
}

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Base<Renderer>()
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("parts", &SkinnedMeshRenderer::parts);
}

void SkinnedMeshRenderer::Draw(RenderFrame& frame, RenderService& service) {
    const Material* own = DrawMaterial();
    for (BonePart& part : parts) {
        if (!part.resolved) {
            // Set before the checks, so a failing part warns once and not every frame.
            part.resolved = true;
            if (!service.Meshes().Find(part.mesh, part.meshId)) {
                Log::Warning("render", "SkinnedMeshRenderer on \"" + GetObject().Name() +
                                           "\": no mesh named \"" + part.mesh + "\"");
                // The range test below skips a part with bone -1 from now on.
                part.bone = -1;
            } else if (part.bone < 0 || part.bone >= static_cast<int>(bones.size()) || !bones[part.bone]) {
                Log::Warning("render", "SkinnedMeshRenderer on \"" + GetObject().Name() +
                                           "\": part on bone " + std::to_string(part.bone) +
                                           " which it does not have");
                part.bone = -1;
            }
        }
        // Tested on every draw because SetBones can later shorten the list or put a null in it.
        if (part.bone < 0 || part.bone >= static_cast<int>(bones.size()) || !bones[part.bone]) continue;
        const Object& bone = *bones[part.bone];
        if (!bone.ActiveInHierarchy()) continue;
        // The part's own transform applies first, in bone space, then the bone's: an offset of [0,
        // 0.12, 0] follows the bone's y axis as it turns.
        glm::mat4 model = bone.LocalToWorld() * TRS(part.offset, part.rotation, part.scale);
        frame.meshes.push_back(MakeDraw(part.meshId, model, part.material ? part.material : own));
    }
}

}  // namespace eng
