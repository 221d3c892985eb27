#pragma once
// Handles for what can die: an object or a component named by its world, its slot in that world's
// handle table and the generation of the slot when the handle was taken. A handle resolves to the
// thing while that issue of it lives, and to nothing once the thing is destroyed (from the call to
// World::Destroy on, not only after the end-of-frame flush) or re-issued by a pool. Keep a handle,
// not a pointer, to anything that may go while you hold it: enemies, bullets, pooled copies, a
// screen's targets. A pointer is fine where the lifetime is plain (a component's own object, its
// children, references authored in the same file).
//
// Copying is copying 12 bytes. Get() allocates nothing and never reads the thing itself: one look at
// the current world's table (or a walk over the few live worlds for a handle of another one). A
// handle from a world that has gone resolves to nothing too.

#include <cstdint>

namespace eng {

class Object;
class Component;

struct HandleId {
    std::uint32_t world = 0;  // the world's serial number, never reused in a process
    std::uint32_t index = 0xFFFFFFFFu;
    std::uint32_t generation = 0;  // 0: the null handle
    bool operator==(const HandleId&) const = default;
};

// The live thing of `id`, or nothing (defined with the world).
Object* ResolveObject(const HandleId& id);
Component* ResolveComponent(const HandleId& id);

class ObjectHandle {
public:
    ObjectHandle() = default;
    ObjectHandle(const Object* object);  // NOLINT: a pointer becomes a handle where it is stored
    ObjectHandle(const Object& object) : ObjectHandle(&object) {}

    Object* Get() const { return IsNull() ? nullptr : ResolveObject(id); }
    // Never set (or reset); a handle that is not null may still be stale.
    bool IsNull() const { return id.generation == 0; }
    void Reset() { id = {}; }
    const HandleId& Id() const { return id; }
    bool operator==(const ObjectHandle&) const = default;

private:
    HandleId id;
};

// A handle to a component of type T (T derives from Component).
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(const T* component);  // NOLINT: as ObjectHandle
    Handle(const T& component) : Handle(&component) {}

    // T must be complete where Get is called.
    T* Get() const {
        if (IsNull()) return nullptr;
        return static_cast<T*>(ResolveComponent(id));
    }
    bool IsNull() const { return id.generation == 0; }
    void Reset() { id = {}; }
    const HandleId& Id() const { return id; }
    bool operator==(const Handle&) const = default;

private:
    HandleId id;
};

HandleId HandleIdOf(const Component& component);

template <typename T>
Handle<T>::Handle(const T* component) {
    if (component) id = HandleIdOf(*static_cast<const Component*>(component));
}

}  // namespace eng
