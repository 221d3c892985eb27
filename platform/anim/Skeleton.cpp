/*
 * Builds a skeleton as parallel arrays indexed by bone and does the pose arithmetic on it. Since a
 * parent's index is always lower than its child's, world transforms need one forward loop.
 */
#include "platform/anim/Skeleton.h"

#include <cassert>

#include "platform/anim/AnimHash.h"

namespace eng {

int Skeleton::AddBone(std::string boneName, int parent, BonePose restPose) {
    // The first bone can only pass kNoParent, as no earlier index exists.
    assert(parent >= kNoParent && parent < BoneCount() && "parents come before their children");
    // Hashed before the next line moves the string away.
    hashes.push_back(AnimHash(boneName));
    names.push_back(std::move(boneName));
    parents.push_back(parent);
    rest.push_back(restPose);
    return BoneCount() - 1;
}

int Skeleton::FindBone(std::string_view boneName) const {
    std::uint32_t h = AnimHash(boneName);
    for (int i = 0; i < BoneCount(); ++i)
        if (hashes[i] == h && names[i] == boneName) return i;
    return -1;
}

void BlendPoses(std::span<const BonePose> a, std::span<const BonePose> b, float t, std::span<BonePose> out) {
    assert(a.size() == out.size() && b.size() == out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Element i is read in full before it is written, which is what lets out alias an input.
        out[i] = {Lerp(a[i].position, b[i].position, t), Slerp(a[i].rotation, b[i].rotation, t)};
    }
}

void ComputeWorldPose(const Skeleton& skeleton, std::span<const BonePose> local, BonePose root,
                      std::span<BonePose> world) {
    assert(local.size() == world.size() && static_cast<int>(local.size()) == skeleton.BoneCount());
    for (int i = 0; i < skeleton.BoneCount(); ++i) {
        const BonePose& parent = skeleton.Parent(i) == Skeleton::kNoParent ? root : world[skeleton.Parent(i)];
        // An unrotated parent at (1, 0, 0) with a local offset of (0, 2, 0) gives (1, 2, 0).
        // Normalizing keeps rounding errors from growing down a long chain.
        world[i] = {parent.position + parent.rotation * local[i].position,
                    (parent.rotation * local[i].rotation).Normalized()};
    }
}

}  // namespace eng
