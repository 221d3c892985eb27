#pragma once
// Callback lists: `Action` (no argument) and `CallbackList<Args...>`.
// - Invoke calls every callback once, in order of subscription, over the snapshot taken when the
//   invocation begins: a handler that subscribes or unsubscribes during it changes the next one only.
// - Subscribe and Unsubscribe are safe from any thread: they build a new snapshot and publish it with
//   a compare-and-swap on the list head. Invoke runs on the main thread only.
// - A subscription is identified by its target and handler; Unsubscribe takes the same pair.
// Old snapshots are freed by CallbackGarbage::Collect() (the world calls it at the end of each
// frame), never while an invocation runs.

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/core/InplaceFunction.h"

namespace eng {

class CallbackGarbage {
public:
    struct Node {
        Node* next = nullptr;
        virtual ~Node() = default;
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
    ~CallbackList() { delete head.load(); }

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
    };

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
        for (;;) {
            auto* next = new Snapshot;
            if (old) next->entries = old->entries;
            edit(next->entries);
            if (head.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
                if (old) CallbackGarbage::Retire(old);
                break;
            }
            delete next;
        }
        CallbackGarbage::MutationsInFlight().fetch_sub(1);
    }

    mutable std::atomic<Snapshot*> head{nullptr};
};

using Action = CallbackList<>;

}  // namespace eng
