#pragma once
// Keyframed bone motion: per bone, rotation keys (slerped) and position keys (lerped), both local to
// the bone's parent. A clip names its bones; ClipBinding resolves those names against one skeleton
// once, so sampling touches no strings.

#include <span>
#include <string>
#include <vector>

#include "platform/anim/Skeleton.h"

namespace eng {

struct RotationKey {
    float time = 0;  // seconds from the clip's start
    Quat value;
};

struct PositionKey {
    float time = 0;  // seconds from the clip's start
    Vec3 value;
};

// The keys of one bone, each list sorted by time. An empty list leaves that part of the bone alone.
struct BoneTrack {
    std::string bone;
    std::vector<RotationKey> rotations;
    std::vector<PositionKey> positions;
};

class AnimClip {
public:
    std::string name;
    float length = 1;  // seconds; greater than 0
    bool loop = false;
    std::vector<BoneTrack> tracks;

    // Clip time for a time in seconds: wrapped into [0, length) when looping, else clamped to
    // [0, length].
    float LocalTime(float seconds) const;
};

// A clip's tracks resolved to bones of one skeleton; tracks of bones the skeleton lacks are skipped.
class ClipBinding {
public:
    ClipBinding() = default;
    ClipBinding(const AnimClip& clip, const Skeleton& skeleton);

    const AnimClip* Clip() const { return clip; }
    // Names of the clip's bones that the skeleton lacks.
    const std::vector<std::string>& MissingBones() const { return missing; }

    // Writes the animated bones of `pose` at `seconds` (see AnimClip::LocalTime); other bones keep
    // their values. Allocates nothing.
    void Sample(float seconds, std::span<BonePose> pose) const;

private:
    const AnimClip* clip = nullptr;
    std::vector<int> boneOfTrack;  // -1 for a track whose bone is missing
    std::vector<std::string> missing;
};

}  // namespace eng
