/*
 * Keeps the object tree, its active flags and its transforms consistent as they change. Local
 * position, rotation and scale are the source of truth; setters write them and mark the subtree
 * dirty, and the world matrix and rotation are rebuilt on the next read, climbing through the
 * parents. Setters that take world values first convert them into the parent's space. Changes of
 * activity or parent are handed to the world, and so are the handle and start-up hooks of a newly
 * attached component.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <atomic>

#include "platform/core/TypeRegistry.h"

namespace eng {

Object::Object(World& w, std::string n) : world(&w), name(std::move(n)) {}

Object::~Object() {
    // Components are owned through raw pointers and end here; children are not deleted, as the
    // world owns every object.
    for (Component* c : components) delete c;
}

Object* Object::Child(int index) const {
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[static_cast<size_t>(index)];
}

int Object::SiblingIndex() const {
    // A root's siblings are the roots of its scene; with neither parent nor scene the index is 0.
    const std::vector<Object*>* list = parent ? &parent->children : (scene ? &scene->roots : nullptr);
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
}

void Object::UpdateActiveInHierarchy(bool parentActive, std::vector<Object*>& changed) {
    bool now = parentActive && activeSelf;
    // If this node's state stays the same, nothing below it can change either, so the walk stops.
    // A child switched off itself stays off when its parent comes on. Changed objects are listed
    // parents first.
    if (now == activeInHierarchy) return;
    activeInHierarchy = now;
    changed.push_back(this);
    for (Object* child : children) child->UpdateActiveInHierarchy(now, changed);
}

void Object::SetActive(bool active) {
    if (activeSelf == active || IsDestroyed()) return;
    activeSelf = active;
    world->ApplyActivityChange(*this, parent ? parent->activeInHierarchy : true);
}

void Object::SetParent(Object* newParent, bool keepWorld) {
    // Refusing itself and its own descendants keeps the tree free of cycles, which the recursive
    // walks would never leave.
    if (newParent == parent || newParent == this || (newParent && newParent->IsDescendantOf(this))) return;
    // The world pose must be read before the links change, because it is computed through the old
    // parent.
    Vec3 p = Position();
    Quat r = Rotation();
    Vec3 s = LossyScale();
    if (parent) {
        std::erase(parent->children, this);
    } else if (scene) {
        std::erase(scene->roots, this);
    }
    parent = newParent;
    if (parent) {
        parent->children.push_back(this);
        if (parent->scene != scene) {
            // The scene pointer is stored in every node, so a move to another scene has to reach
            // the whole subtree.
            std::vector<Object*> stack{this};
            while (!stack.empty()) {
                Object* o = stack.back();
                stack.pop_back();
                o->scene = parent->scene;
                for (Object* c : o->children) stack.push_back(c);
            }
        }
    } else if (scene) {
        scene->roots.push_back(this);
    }
    if (keepWorld) {
        if (parent) {
            Vec3 ps = parent->LossyScale();
            localPosition = parent->InverseTransformPoint(p);
            localRotation = (parent->Rotation().Inverse() * r).Normalized();
            // World scale 6 under a parent scale of 3 gives 2. An axis on which the parent's scale
            // is zero cannot be divided out and takes the world scale as it is.
            localScale = {ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                          ps.z != 0 ? s.z / ps.z : s.z};
        } else {
            localPosition = p;
            localRotation = r;
            localScale = s;
        }
    }
    // Needed even when the world pose is kept, since the cached values were built from the old
    // parent and local pose.
    MarkTransformChanged();
    world->ApplyActivityChange(*this, parent ? parent->activeInHierarchy : true);
}

// An empty path gives this object. Each step takes the first live child with the name and does not
// go back: if the first "Arm" has no "Hand", a second "Arm" is not tried.
Object* Object::Find(std::string_view path) const {
    const Object* node = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (Object* c : node->children)
            if (c->name == part && !c->IsDestroyed()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(node);
}

bool Object::IsDescendantOf(const Object* ancestor) const {
    for (const Object* o = parent; o; o = o->parent)
        if (o == ancestor) return true;
    return false;
}

// Walks the whole subtree even where it is dirty already, because the version must grow with each
// change for those who compare it.
void Object::MarkTransformChanged() {
    ++transformVersion;
    worldDirty = true;
    for (Object* child : children) child->MarkTransformChanged();
}

std::uint32_t Object::NextTransformBatch() {
    // Zero is no batch: a new object has been marked by none.
    static std::atomic<std::uint32_t> last{0};
    std::uint32_t batch = ++last;
    // When the counter wraps from 0xFFFFFFFF to 0, the next value is taken, so 0 keeps its
    // meaning.
    return batch ? batch : ++last;
}

void Object::MarkTransformChangedInBatch(std::uint32_t batch) {
    // A subtree marked by this batch is marked whole already, and nothing has looked in between.
    if (markedInBatch == batch) return;
    markedInBatch = batch;
    ++transformVersion;
    worldDirty = true;
    for (Object* child : children) child->MarkTransformChangedInBatch(batch);
}

void Object::SetLocalPoseInBatch(Vec3 p, Quat unitRotation, std::uint32_t batch) {
    // The comparison is exact, and the rotation is stored without normalizing, so the caller must
    // pass unit length. The fields are written before the marking, so a child already marked
    // through its parent still gets its new pose.
    if (p == localPosition && unitRotation == localRotation) return;
    localPosition = p;
    localRotation = unitRotation;
    MarkTransformChangedInBatch(batch);
}

void Object::SetLocalPosition(Vec3 p) {
    localPosition = p;
    MarkTransformChanged();
}
void Object::SetLocalRotation(Quat r) {
    localRotation = r.Normalized();
    MarkTransformChanged();
}
void Object::SetLocalScale(Vec3 s) {
    localScale = s;
    MarkTransformChanged();
}
void Object::SetLocalPositionAndRotation(Vec3 p, Quat r) {
    localPosition = p;
    localRotation = r.Normalized();
    MarkTransformChanged();
}

const glm::mat4& Object::LocalToWorld() const {
    // A clean object has only clean ancestors: this read refreshes the parents first, and marking
    // always goes down the whole subtree. So the climb can stop at the first clean one.
    if (worldDirty) {
        glm::mat4 local = TRS(localPosition, localRotation, localScale);
        if (parent) {
            worldMatrix = parent->LocalToWorld() * local;
            // Composed from quaternions rather than read from the matrix, whose columns also carry
            // scale.
            worldRotation = (parent->Rotation() * localRotation).Normalized();
        } else {
            worldMatrix = local;
            worldRotation = localRotation;
        }
        worldDirty = false;
    }
    return worldMatrix;
}

glm::mat4 Object::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Object::Position() const {
    const glm::mat4& m = LocalToWorld();
    return {m[3].x, m[3].y, m[3].z};
}

Quat Object::Rotation() const {
    // Called for its side effect of refreshing `worldRotation`; the matrix is not used.
    LocalToWorld();
    return worldRotation;
}

// Multiplies the scales axis by axis up the tree and ignores rotations between them, so under a
// turned, unevenly scaled parent it only approximates the scale in the matrix.
Vec3 Object::LossyScale() const {
    if (!parent) return localScale;
    Vec3 ps = parent->LossyScale();
    return Scale(ps, localScale);
}

void Object::SetPosition(Vec3 p) {
    localPosition = parent ? parent->InverseTransformPoint(p) : p;
    MarkTransformChanged();
}

void Object::SetRotation(Quat r) {
    // Undoes the parent's rotation first: under a parent turned 90 degrees about up, a world turn
    // of 120 is stored as 30.
    localRotation = (parent ? parent->Rotation().Inverse() * r : r).Normalized();
    MarkTransformChanged();
}

void Object::SetPositionAndRotation(Vec3 p, Quat r) {
    localPosition = parent ? parent->InverseTransformPoint(p) : p;
    localRotation = (parent ? parent->Rotation().Inverse() * r : r).Normalized();
    MarkTransformChanged();
}

Vec3 Object::TransformPoint(Vec3 p) const {
    return eng::TransformPoint(LocalToWorld(), p);
}
Vec3 Object::TransformDirection(Vec3 d) const {
    // Uses the rotation alone, so length is kept, unlike the free function of this name, which
    // applies the matrix with its scale.
    return Rotation() * d;
}
Vec3 Object::InverseTransformPoint(Vec3 p) const {
    return eng::TransformPoint(WorldToLocal(), p);
}
Vec3 Object::InverseTransformDirection(Vec3 d) const {
    return Rotation().Inverse() * d;
}

Component* Object::AttachComponent(std::unique_ptr<Component> component, std::uint32_t phases,
                                   const TypeDesc* desc) {
    // Ownership passes from the unique_ptr to `components`, and ~Object deletes it.
    Component* c = component.release();
    c->object = this;
    c->phases = phases;
    c->typeDesc = desc;
    world->IssueHandle(*c);
    components.push_back(c);
    // The component is linked, has its handle and is in the list before its hooks run, so they can
    // use its object. While the world is building, or the object is inactive, no hook runs here.
    if (world->building == 0 && activeInHierarchy) {
        world->RunCreate(*c);
        world->EnableIfReady(*c);
    }
    return c;
}

}  // namespace eng
