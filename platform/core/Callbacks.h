#pragma once
// Callback lists: `Action` (no argument) and `CallbackList<Args...>`.
// - Invoke calls every callback once, in order of subscription, over the snapshot taken when the
//   invocation begins: a handler that subscribes or unsubscribes during it changes the next one only.
// - Subscribe and Unsubscribe are safe from any thread: they build a new snapshot and publish it with
//   a compare-and-swap on the list head. Invoke runs on the main thread only.
// - A subscription is identified by its target and handler; Unsubscribe takes the same pair.
// Old snapshots are collected by CallbackGarbage::Collect() (the world calls it at the end of each
// frame), never while an invocation runs, and kept for the next change of a list of the same kind:
// subscribing in a steady frame reuses them and allocates nothing.

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/core/InplaceFunction.h"

namespace eng {

class CallbackGarbage {
public:
    struct Node {
        Node* next = nullptr;
        virtual ~Node() = default;
        // Called instead of delete once no invocation can see the node; may keep it for reuse.
        virtual void Release() { delete this; }
    };
    static void Retire(Node* node);
    // Frees retired snapshots when no invocation and no mutation is under way.
    static void Collect();

    static std::atomic<int>& InvokeDepth();
    static std::atomic<int>& MutationsInFlight();
};

template <typename... Args>
class CallbackList {
public:
    using Handler = InplaceFunction<void(Args...), 32>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    ~CallbackList() {
        if (Snapshot* s = head.load()) Recycle(s);
    }

    // Subscribes `target->method`. A pair that is already subscribed is added again, as a second entry.
    template <typename T>
    void Add(T* target, void (T::*method)(Args...)) {
        Entry e;
        e.target = target;
        StoreKey(e, method);
        e.call = [target, method](Args... args) { (target->*method)(args...); };
        Publish([&](std::vector<Entry>& v) { v.push_back(e); });
    }
    // Subscribes a callable under a key of the caller's choice (usually the subscribing object).
    template <typename F>
    void Add(const void* key, F&& f) {
        Entry e;
        e.target = key;
        e.call = Handler(std::forward<F>(f));
        Publish([&](std::vector<Entry>& v) { v.push_back(e); });
    }

    // Removes the first entry with this target and method; nothing if there is none.
    template <typename T>
    void Remove(T* target, void (T::*method)(Args...)) {
        Entry probe;
        probe.target = target;
        StoreKey(probe, method);
        RemoveMatching(probe, false);
    }
    // Removes every callable subscribed under `key` with Add(key, f).
    void RemoveKey(const void* key) {
        Entry probe;
        probe.target = key;
        RemoveMatching(probe, true);
    }
    void Clear() {
        Publish([](std::vector<Entry>& v) { v.clear(); });
    }

    void Invoke(Args... args) const {
        Snapshot* s = head.load(std::memory_order_acquire);
        if (!s || s->entries.empty()) return;
        CallbackGarbage::InvokeDepth().fetch_add(1);
        for (const Entry& e : s->entries) e.call(args...);
        CallbackGarbage::InvokeDepth().fetch_sub(1);
    }
    void operator()(Args... args) const { Invoke(args...); }

    // Fills the spare snapshots of this kind of list up to their limit, so that a frame of many
    // changes (behaviours switching modes at a level's end) finds them ready. For load time.
    static void ReserveSpares() {
        Spares& spares = TheSpares();
        std::lock_guard lock(spares.mutex);
        while (spares.count < kSpareLimit) {
            auto* s = new Snapshot;
            s->entries.reserve(kEntryRoom);
            s->next = spares.head;
            spares.head = s;
            ++spares.count;
        }
    }

    bool Empty() const {
        Snapshot* s = head.load(std::memory_order_acquire);
        return !s || s->entries.empty();
    }
    int Count() const {
        Snapshot* s = head.load(std::memory_order_acquire);
        return s ? static_cast<int>(s->entries.size()) : 0;
    }

private:
    struct Entry {
        const void* target = nullptr;
        alignas(8) unsigned char method[16] = {};
        bool hasMethod = false;
        Handler call;
    };
    struct Snapshot : CallbackGarbage::Node {
        std::vector<Entry> entries;
        void Release() override { Recycle(this); }
    };

    // Snapshots no invocation can see any more, with their room, shared by the lists of this kind.
    // Bounded, so a burst of changes during a load does not keep its memory for good.
    static constexpr int kSpareLimit = 64;
    static constexpr std::size_t kEntryRoom = 8;
    struct Spares {
        std::mutex mutex;
        Snapshot* head = nullptr;
        int count = 0;
    };
    static Spares& TheSpares() {
        static Spares* spares = new Spares;  // never destroyed: lists may outlive every static
        return *spares;
    }
    static void Recycle(Snapshot* s) {
        Spares& spares = TheSpares();
        {
            std::lock_guard lock(spares.mutex);
            if (spares.count < kSpareLimit) {
                s->entries.clear();
                s->next = spares.head;
                spares.head = s;
                ++spares.count;
                return;
            }
        }
        delete s;
    }
    static Snapshot* TakeSnapshot() {
        Spares& spares = TheSpares();
        {
            std::lock_guard lock(spares.mutex);
            if (Snapshot* s = spares.head) {
                spares.head = static_cast<Snapshot*>(s->next);
                s->next = nullptr;
                --spares.count;
                return s;
            }
        }
        auto* s = new Snapshot;
        s->entries.reserve(kEntryRoom);
        return s;
    }

    template <typename M>
    static void StoreKey(Entry& e, M method) {
        static_assert(sizeof(M) <= sizeof(e.method));
        std::memcpy(e.method, &method, sizeof(M));
        e.hasMethod = true;
    }

    void RemoveMatching(const Entry& probe, bool all) {
        Publish([&](std::vector<Entry>& v) {
            for (auto it = v.begin(); it != v.end();) {
                bool match = it->target == probe.target && it->hasMethod == probe.hasMethod &&
                             std::memcmp(it->method, probe.method, sizeof(probe.method)) == 0;
                if (match) {
                    it = v.erase(it);
                    if (!all) return;
                } else {
                    ++it;
                }
            }
        });
    }

    template <typename Edit>
    void Publish(Edit&& edit) {
        CallbackGarbage::MutationsInFlight().fetch_add(1);
        Snapshot* old = head.load(std::memory_order_acquire);
        Snapshot* next = TakeSnapshot();
        for (;;) {
            if (old)
                next->entries.assign(old->entries.begin(), old->entries.end());
            else
                next->entries.clear();
            edit(next->entries);
            if (head.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
                if (old) CallbackGarbage::Retire(old);
                break;
            }
        }
        CallbackGarbage::MutationsInFlight().fetch_sub(1);
    }

    mutable std::atomic<Snapshot*> head{nullptr};
};

using Action = CallbackList<>;

}  // namespace eng
