#pragma once
// Followers that keep an object at a fixed offset from a target or copy its rotation, in the phase
// their setting names; a path of ordered nodes; and the camera manager that frames the end character.

#include <vector>

#include "kit/Singleton.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Brantik {

enum class UpdateMode { PhysicsStep = 0, EachFrame = 1, AfterUpdate = 2 };

class FollowTarget : public eng::Component {
public:
    void OnFirstFrame() override;
    void OnPhysicsStep() override {
        if (updateMode == UpdateMode::PhysicsStep) Follow();
    }
    void OnUpdate() override {
        if (updateMode == UpdateMode::EachFrame) Follow();
    }
    void OnAfterUpdate() override {
        if (updateMode == UpdateMode::AfterUpdate) Follow();
    }
    static void Describe(eng::TypeBuilder<FollowTarget>& t);

    eng::Object* target = nullptr;
    UpdateMode updateMode = UpdateMode::EachFrame;
    bool xAxis = true, yAxis = true, zAxis = true;

private:
    void Follow();
    eng::Vec3 startOffset{};
};

class FollowTargetRotation : public eng::Component {
public:
    void OnPhysicsStep() override {
        if (updateMode == UpdateMode::PhysicsStep) Follow();
    }
    void OnUpdate() override {
        if (updateMode == UpdateMode::EachFrame) Follow();
    }
    void OnAfterUpdate() override {
        if (updateMode == UpdateMode::AfterUpdate) Follow();
    }
    static void Describe(eng::TypeBuilder<FollowTargetRotation>& t);

    eng::Object* target = nullptr;
    UpdateMode updateMode = UpdateMode::EachFrame;
    bool smoothing = false;
    float smoothSpeed = 15.0f;

private:
    void Follow();
};

// One point of a path: the node's own position.
class PathNode : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<PathNode>& t);
    float waitingTime = 0.5f;
};

enum class EndOfPathInstruction { Loop = 0, Reverse = 1 };

class Path : public eng::Component {
public:
    void OnCreate() override { FillNodesArray(); }
    // The node children in child order (a child without one gives an empty entry).
    void FillNodesArray();
    PathNode* GetFirstPathNode() const;
    // The node after `current`: the next in the list; at the end, the first (Loop) or, reversing the
    // list, its second entry (Reverse). A node not on the path gives the first.
    PathNode* NextPathNode(PathNode* current);
    const std::vector<PathNode*>& Nodes() const { return nodes; }
    static void Describe(eng::TypeBuilder<Path>& t);

    EndOfPathInstruction endOfPathInstruction = EndOfPathInstruction::Reverse;
    PathNode* firstNode = nullptr;

private:
    std::vector<PathNode*> nodes;
};

}  // namespace Brantik

namespace eng {
template <>
struct EnumNames<Brantik::UpdateMode> {
    static constexpr const char* names[] = {"PhysicsStep", "EachFrame", "AfterUpdate"};
};
template <>
struct EnumNames<Brantik::EndOfPathInstruction> {
    static constexpr const char* names[] = {"Loop", "Reverse"};
};
}  // namespace eng

namespace eng {
class VirtualCamera;
}

namespace Tarvo {

// Points the end-of-level camera at the level's end character on the first frame.
class CameraManager : public Brantik::Singleton<CameraManager> {
public:
    void OnFirstFrame() override;
    static void Describe(eng::TypeBuilder<CameraManager>& t);

    eng::VirtualCamera* vCamEnd = nullptr;
};

}  // namespace Tarvo
