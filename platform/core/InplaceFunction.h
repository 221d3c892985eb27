/*
 * Hides a callable's type by placing it in a byte array inside the object and pointing ops at a
 * table of functions made for that type. Construction fills both, calls, copies and moves go
 * through the table, and Reset destroys the callable. A null ops means empty, and storage then
 * holds no live object.
 */
#pragma once
// A callable stored inside the object, never on the heap: callbacks, delayed calls and tweens sit in
// preallocated slots, and a steady frame must not allocate. A callable larger than Capacity fails to
// compile.

#include <cstddef>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

template <typename Signature, std::size_t Capacity = 48>
class InplaceFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    // Without this condition a non-const InplaceFunction would match F&& better than the copy
    // constructor and be taken for a callable to store.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InplaceFunction>>>
    InplaceFunction(F&& f) {
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= Capacity, "callable too large for InplaceFunction");
        static_assert(alignof(Fn) <= alignof(std::max_align_t), "callable over-aligned");
        static_assert(std::is_nothrow_move_constructible_v<Fn>, "callable must move without throwing");
        new (storage) Fn(std::forward<F>(f));
        ops = &OpsFor<Fn>;
    }

    InplaceFunction(const InplaceFunction& other) {
        if (other.ops) {
            other.ops->copy(storage, other.storage);
            ops = other.ops;
        }
    }
    InplaceFunction(InplaceFunction&& other) noexcept {
        if (other.ops) {
            other.ops->move(storage, other.storage);
            ops = other.ops;
            // A moved-from callable is still a live object; Reset destroys it and leaves the
            // source empty.
            other.Reset();
        }
    }
    InplaceFunction& operator=(const InplaceFunction& other) {
        if (this != &other) {
            // The old callable goes first because the new one takes its storage. If the copy then
            // throws, ops is already null and the object stays empty.
            Reset();
            if (other.ops) {
                other.ops->copy(storage, other.storage);
                ops = other.ops;
            }
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other.ops) {
                other.ops->move(storage, other.storage);
                ops = other.ops;
                other.Reset();
            }
        }
        return *this;
    }
    InplaceFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const { return ops != nullptr; }

    // Must not be called while empty, since ops is then null. The cast lets a const object run a
    // callable that changes its own state.
    R operator()(Args... args) const { return ops->call(const_cast<unsigned char*>(storage), std::forward<Args>(args)...); }

    void Reset() {
        if (ops) {
            ops->destroy(storage);
            ops = nullptr;
        }
    }

private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*copy)(void*, const void*);
        void (*move)(void*, void*);
        void (*destroy)(void*);
    };

    // One constant table per Fn, so ops is a plain pointer that copies can share.
    template <typename Fn>
    static constexpr Ops OpsFor = {
        [](void* p, Args&&... args) -> R { return (*static_cast<Fn*>(p))(std::forward<Args>(args)...); },
        [](void* dst, const void* src) {
            if constexpr (std::is_copy_constructible_v<Fn>) {
                new (dst) Fn(*static_cast<const Fn*>(src));
            } else {
                // A move-only callable can be stored, but copying its holder ends the program at
                // run time.
                std::terminate();
            }
        },
        [](void* dst, void* src) { new (dst) Fn(std::move(*static_cast<Fn*>(src))); },
        [](void* p) { static_cast<Fn*>(p)->~Fn(); },
    };

    alignas(std::max_align_t) unsigned char storage[Capacity];
    const Ops* ops = nullptr;
};

}  // namespace eng
