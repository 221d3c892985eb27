/*
 * Keeps replaced snapshots on a lock-free stack that any thread may push to, until Collect
 * detaches the whole stack and releases it once neither counter shows a possible reader.
 */
#include "platform/core/Callbacks.h"

namespace eng {

namespace {
std::atomic<CallbackGarbage::Node*>& RetiredHead() {
    static std::atomic<CallbackGarbage::Node*> head{nullptr};
    return head;
}
}  // namespace

std::atomic<int>& CallbackGarbage::InvokeDepth() {
    static std::atomic<int> depth{0};
    return depth;
}

std::atomic<int>& CallbackGarbage::MutationsInFlight() {
    static std::atomic<int> count{0};
    return count;
}

void CallbackGarbage::Retire(Node* node) {
    Node* old = RetiredHead().load(std::memory_order_relaxed);
    do {
        node->next = old;
    } while (!RetiredHead().compare_exchange_weak(old, node, std::memory_order_release,
                                                  std::memory_order_relaxed));
}

void CallbackGarbage::Collect() {
    if (InvokeDepth().load() != 0) return;
    Node* list = RetiredHead().exchange(nullptr, std::memory_order_acquire);
    if (!list) return;
    // Read after the stack is detached: a mutation raises this counter before it loads a list's
    // head, so zero here means that none still holds a detached node.
    if (MutationsInFlight().load() != 0) {
        // A subscriber on another thread may still be copying one of these; try next frame.
        while (list) {
            Node* next = list->next;
            Retire(list);
            list = next;
        }
        return;
    }
    while (list) {
        // Read first, since Release may delete the node or relink it among the spares.
        Node* next = list->next;
        list->Release();
        list = next;
    }
}

}  // namespace eng
