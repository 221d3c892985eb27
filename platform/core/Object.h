#pragma once
// Objects: a node of a scene's tree with a name, a physics layer, an active flag, a local transform
// with cached world values, and its components. The world owns every object; Destroy only marks, and
// the end-of-frame flush tears down, so pointers stay valid within a frame.

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class Scene;

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    int Layer() const { return layer; }
    void SetLayer(int l) { layer = l; }
    World& GetWorld() const { return *world; }
    Scene* GetScene() const { return scene; }

    // Activation runs the enable or disable hooks of the whole subtree before it returns.
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyPending || destroyed; }

    Object* Parent() const { return parent; }
    const std::vector<Object*>& Children() const { return children; }
    Object* Child(int index) const;
    int SiblingIndex() const;
    // Moves the object under `newParent` (none: a root of its scene). With keepWorld the world
    // transform is kept; otherwise the local one.
    void SetParent(Object* newParent, bool keepWorld = true);
    // A descendant by a "Child/Grandchild" path of names.
    Object* Find(std::string_view path) const;
    bool IsDescendantOf(const Object* ancestor) const;

    // Transform. Positions in world units, rotations as quaternions, scales as factors.
    Vec3 LocalPosition() const { return localPosition; }
    Quat LocalRotation() const { return localRotation; }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);
    void SetLocalPositionAndRotation(Vec3 p, Quat r);
    // Poses many objects at once, as an animator poses its bones each frame: poses[i] (anything
    // with a `position` and a unit-length `rotation`) becomes the local pose of objects[i]. An
    // object whose pose is already that is left alone; a moved subtree that a move earlier in the
    // same call has marked changed is not walked again. Null objects are skipped.
    template <typename Pose>
    static void SetLocalPoses(std::span<Object* const> objects, std::span<const Pose> poses);
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    void SetPositionAndRotation(Vec3 p, Quat r);
    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    Vec3 TransformPoint(Vec3 localPoint) const;
    Vec3 TransformDirection(Vec3 localDirection) const;
    Vec3 InverseTransformPoint(Vec3 worldPoint) const;
    Vec3 InverseTransformDirection(Vec3 worldDirection) const;
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    // Grows whenever the world transform of this object changes (its own or an ancestor's), so
    // mirrors (physics bodies, renderers) can tell what moved.
    std::uint32_t TransformVersion() const { return transformVersion; }

    // Components.
    template <typename T>
    T* AddComponent();
    const std::vector<Component*>& Components() const { return components; }
    template <typename T>
    T* GetComponent() const {
        for (Component* c : components)
            if (auto* t = As<T>(c); t && !c->destroyed) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (Component* c : components)
            if (auto* t = As<T>(c); t && !c->destroyed) out.push_back(t);
    }
    // On this object or below it, in tree order (depth first, parents before children).
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Object* child : children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return;
        GetComponents(out);
        for (Object* child : children) child->GetComponentsInChildren(out, includeInactive);
    }
    // On this object or the nearest ancestor that has one.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    // Adds a component created elsewhere (the content loader); runs its hooks when live.
    Component* AttachComponent(std::unique_ptr<Component> component, std::uint32_t phases,
                               const TypeDesc* desc);

private:
    friend class World;
    friend class Scene;
    friend class ObjectHandle;

    // dynamic_cast<T*>, remembering the component classes that are not a T: a failed cast walks the
    // class's bases comparing type names, and lookups over whole trees make it a frame's hot spot.
    template <typename T>
    static T* As(Component* c) {
        static thread_local std::array<const std::type_info*, 64> notT{};
        const std::type_info* type = &typeid(*c);
        const std::size_t slot = (reinterpret_cast<std::uintptr_t>(type) >> 4) % notT.size();
        if (notT[slot] == type) return nullptr;
        T* t = dynamic_cast<T*>(c);
        if (!t) notT[slot] = type;
        return t;
    }
    Object(World& world, std::string name);

    void MarkTransformChanged();
    // One pose of a SetLocalPoses call numbered `batch`.
    void SetLocalPoseInBatch(Vec3 p, Quat unitRotation, std::uint32_t batch);
    void MarkTransformChangedInBatch(std::uint32_t batch);
    static std::uint32_t NextTransformBatch();
    void UpdateActiveInHierarchy(bool parentActive, std::vector<Object*>& changed);

    World* world;
    Scene* scene = nullptr;
    std::string name;
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroyPending = false;
    bool destroyed = false;
    Object* parent = nullptr;
    std::vector<Object*> children;
    std::vector<Component*> components;

    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};
    mutable glm::mat4 worldMatrix{1.0f};
    mutable Quat worldRotation{};
    mutable bool worldDirty = true;
    std::uint32_t transformVersion = 0;
    // The SetLocalPoses call that last marked this subtree changed.
    std::uint32_t markedInBatch = 0;
    // This object's slot in the world's handle table (see Handle.h).
    std::uint32_t handleIndex = 0xFFFFFFFFu;
    std::uint32_t handleGeneration = 0;
};

}  // namespace eng

#include "platform/core/World.h"

namespace eng {
template <typename T>
T* Object::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>();
    T* raw = c.get();
    AttachComponent(std::move(c), Component::PhasesOf<T>(), nullptr);
    return raw;
}
template <typename Pose>
void Object::SetLocalPoses(std::span<Object* const> objects, std::span<const Pose> poses) {
    const std::uint32_t batch = NextTransformBatch();
    for (std::size_t i = 0; i < objects.size() && i < poses.size(); ++i)
        if (Object* o = objects[i]) o->SetLocalPoseInBatch(poses[i].position, poses[i].rotation, batch);
}
}  // namespace eng
