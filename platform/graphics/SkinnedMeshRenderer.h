#pragma once
// A character's body drawn on its bones: each part is a mesh fixed to one bone of the `bones` array
// (a capsule on the upper arm, a sphere for the head...), offset, turned and sized in the bone's
// space, so the body follows the animated skeleton. Parts use the renderer's material unless they
// name their own. Content:
//   {"type": "SkinnedMeshRenderer", "material": "shirt_blue", "bones": ["#hips", "#head"],
//    "parts": [{"bone": 0, "mesh": "capsule", "scale": [0.3, 0.25, 0.2]},
//              {"bone": 1, "mesh": "sphere", "offset": [0, 0.12, 0], "scale": [0.25, 0.25, 0.25],
//               "material": "mannequin_skin"}]}

#include <string>
#include <vector>

#include "platform/graphics/Renderer.h"

namespace eng {

struct BonePart {
    static void Describe(TypeBuilder<BonePart>& t);

    int bone = 0;  // index into the renderer's bones
    std::string mesh = "capsule";
    Vec3 offset{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
    Material* material = nullptr;  // none: the renderer's

    // Resolved on first draw.
    MeshId meshId = 0;
    bool resolved = false;
};

class SkinnedMeshRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);

    std::vector<Object*> bones;
    std::vector<BonePart> parts;

    const std::vector<Object*>& Bones() const { return bones; }
    void SetBones(std::vector<Object*> list) { bones = std::move(list); }

    void Draw(RenderFrame& frame, RenderService& service) override;
};

}  // namespace eng
