#pragma once
// An abstract skeleton: bone names, parents and rest transforms. The engine maps bones onto a
// character's model objects by name; this module only ever sees bone indices.
// Bones are stored parents first, so one forward pass computes world transforms.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

// A bone's transform relative to its parent (local) or to the skeleton's root space (world).
struct BonePose {
    Vec3 position;
    Quat rotation;
};

// One transform per bone of a skeleton, indexed like Skeleton's bones.
using Pose = std::vector<BonePose>;

class Skeleton {
public:
    static constexpr int kNoParent = -1;

    // Appends a bone; `parent` must be an earlier bone or kNoParent. Returns its index.
    int AddBone(std::string name, int parent, BonePose rest);

    int BoneCount() const { return static_cast<int>(names.size()); }
    const std::string& BoneName(int bone) const { return names[bone]; }
    int Parent(int bone) const { return parents[bone]; }
    const Pose& RestPose() const { return rest; }
    // Index of the bone, or -1.
    int FindBone(std::string_view name) const;

    std::string name;

private:
    std::vector<std::string> names;
    std::vector<std::uint32_t> hashes;
    std::vector<int> parents;
    Pose rest;
};

// out[i] = a[i] blended toward b[i] by t (0 = a, 1 = b): positions lerped, rotations slerped.
// `out` may alias `a` or `b`; all three have the same size.
void BlendPoses(std::span<const BonePose> a, std::span<const BonePose> b, float t, std::span<BonePose> out);

// World transforms of a local pose, with the skeleton's root placed at `root`.
void ComputeWorldPose(const Skeleton& skeleton, std::span<const BonePose> local, BonePose root,
                      std::span<BonePose> world);

}  // namespace eng
