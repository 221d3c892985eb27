/*
 * Maps a time into a clip and writes the interpolated keys into a pose. ClipBinding resolves bone
 * names once and keeps a pointer to the clip, so the clip must outlive the binding and its track
 * list must stay as it was when bound.
 */
#include "platform/anim/AnimClip.h"

#include <algorithm>
#include <cmath>

namespace eng {

float AnimClip::LocalTime(float seconds) const {
    if (loop) {
        float t = std::fmod(seconds, length);
        // fmod keeps the sign of its first argument: with length 2, a time of -0.5 stays -0.5 here
        // and becomes 1.5.
        if (t < 0) t += length;
        // fmod of a value just below a multiple of length can round up to length itself.
        return t >= length ? 0.0f : t;
    }
    return std::clamp(seconds, 0.0f, length);
}

ClipBinding::ClipBinding(const AnimClip& boundClip, const Skeleton& skeleton) : clip(&boundClip) {
    boneOfTrack.reserve(boundClip.tracks.size());
    for (const BoneTrack& track : boundClip.tracks) {
        int bone = skeleton.FindBone(track.bone);
        boneOfTrack.push_back(bone);
        if (bone < 0) missing.push_back(track.bone);
    }
}

namespace {

// Index of the last key at or before t, and the blend toward the next one.
template <typename Key>
std::pair<std::size_t, float> Segment(const std::vector<Key>& keys, float t) {
    // Finds the first key later than t. Keys at 0, 1 and 3 with t = 2 give index 1 and blend 0.5;
    // before the first key or after the last, that key is held.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    if (next == keys.begin()) return {0, 0.0f};
    std::size_t i = static_cast<std::size_t>(next - keys.begin()) - 1;
    if (i + 1 >= keys.size()) return {i, 0.0f};
    float span = keys[i + 1].time - keys[i].time;
    return {i, span > 0 ? (t - keys[i].time) / span : 0.0f};
}

}  // namespace

void ClipBinding::Sample(float seconds, std::span<BonePose> pose) const {
    if (!clip) return;
    float t = clip->LocalTime(seconds);
    for (std::size_t k = 0; k < boneOfTrack.size(); ++k) {
        int bone = boneOfTrack[k];
        if (bone < 0 || bone >= static_cast<int>(pose.size())) continue;
        const BoneTrack& track = clip->tracks[k];
        if (!track.rotations.empty()) {
            auto [i, f] = Segment(track.rotations, t);
            // Key i + 1 is read only when f > 0, which Segment never returns for the last key.
            pose[bone].rotation = f > 0 ? Slerp(track.rotations[i].value, track.rotations[i + 1].value, f)
                                        : track.rotations[i].value;
        }
        if (!track.positions.empty()) {
            auto [i, f] = Segment(track.positions, t);
            pose[bone].position = f > 0 ? Lerp(track.positions[i].value, track.positions[i + 1].value, f)
                                        : track.positions[i].value;
        }
    }
}

}  // namespace eng
