/*
 * Small components that tie one object to another. The two followers share a pattern: their phase
 * callbacks compare updateMode and call Follow in the chosen phase. The path keeps its nodes in a
 * list whose current order is also its direction of travel, and the camera manager sets up the end
 * camera once.
 */
#include "gameplay/player/Followers.h"

#include <algorithm>

#include "gameplay/level/LevelLayout.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

void FollowTarget::Describe(eng::TypeBuilder<FollowTarget>& t) {
    t.Field("target", &FollowTarget::target)
        .Field("updateMode", &FollowTarget::updateMode)
        .Field("xAxis", &FollowTarget::xAxis)
        .Field("yAxis", &FollowTarget::yAxis)
        .Field("zAxis", &FollowTarget::zAxis);
}

// Records where the follower stands relative to the target. A target assigned after this frame
// leaves the offset at zero, so the follower then sits right on it.
void FollowTarget::OnFirstFrame() {
    if (target) startOffset = GetObject().Position() - target->Position();
}

void FollowTarget::Follow() {
    if (!target) return;  // a template's follower waits for the copy's user to name what it follows
    eng::Vec3 p = target->Position() + startOffset;
    eng::Vec3 own = GetObject().Position();
    // A switched-off axis keeps the follower's own coordinate: with yAxis off, a jumping target is
    // followed across the ground but not upward.
    GetObject().SetPosition({xAxis ? p.x : own.x, yAxis ? p.y : own.y, zAxis ? p.z : own.z});
}

void FollowTargetRotation::Describe(eng::TypeBuilder<FollowTargetRotation>& t) {
    t.Field("target", &FollowTargetRotation::target)
        .Field("updateMode", &FollowTargetRotation::updateMode)
        .Field("smoothing", &FollowTargetRotation::smoothing)
        .Field("smoothSpeed", &FollowTargetRotation::smoothSpeed);
}

// Without smoothing the rotation is copied outright. With it, each call closes a share of the
// remaining angle, 15 x 0.02 = 0.3 at the defaults, and the cap of 1 stops a long frame from
// turning past the target.
void FollowTargetRotation::Follow() {
    if (!target) return;  // as FollowTarget: named by the copy's user, if at all
    if (!smoothing) {
        GetObject().SetRotation(target->Rotation());
        return;
    }
    // Time::DeltaTime() is the physics step inside the physics phase.
    float t = std::min(1.0f, smoothSpeed * eng::Time::DeltaTime());
    GetObject().SetRotation(eng::Slerp(GetObject().Rotation(), target->Rotation(), t));
}

void Path::Describe(eng::TypeBuilder<Path>& t) {
    t.Field("endOfPathInstruction", &Path::endOfPathInstruction).Field("firstNode", &Path::firstNode);
}

void Path::FillNodesArray() {
    nodes.clear();
    for (eng::Object* child : GetObject().Children()) nodes.push_back(child->GetComponent<PathNode>());
}

// An authored first node wins even if it is not among the children; the result is null when there
// is neither, or when the first child has no node component.
PathNode* Path::GetFirstPathNode() const {
    if (firstNode) return firstNode;
    return nodes.empty() ? nullptr : nodes.front();
}

PathNode* Path::NextPathNode(PathNode* current) {
    if (nodes.empty()) return nullptr;
    auto it = std::find(nodes.begin(), nodes.end(), current);
    // An unknown node gets index -1, so the step below lands on entry 0.
    long i = it == nodes.end() ? -1 : static_cast<long>(it - nodes.begin());
    if (i + 1 < static_cast<long>(nodes.size())) return nodes[static_cast<size_t>(i + 1)];
    if (endOfPathInstruction == EndOfPathInstruction::Reverse) {
        // The reversal stays in the list, so the way back is again a plain step forward. From A,
        // B, C the call after C gives C, B, A and returns B; the call after A restores A, B, C and
        // returns B again. Everyone walking this path shares that direction.
        std::reverse(nodes.begin(), nodes.end());
        // A one-node path has no second entry; it stays on its node.
        return nodes.size() > 1 ? nodes[1] : nodes[0];
    }
    return nodes.front();
}

void PathNode::Describe(eng::TypeBuilder<PathNode>& t) {
    t.Field("waitingTime", &PathNode::waitingTime);
}

}  // namespace Brantik

namespace Tarvo {

void CameraManager::Describe(eng::TypeBuilder<CameraManager>& t) {
    t.Field("vCamEnd", &CameraManager::vCamEnd).Required();
}

void CameraManager::OnFirstFrame() {
    LevelEnd* end = LevelEnd::Instance();
    if (!end) return;  // warned by the end sequence
    eng::Object* secretary = &end->EndSecretary()->GetObject();
    vCamEnd->SetFollow(secretary);
    vCamEnd->SetLookAt(secretary);
}

}  // namespace Tarvo
