#pragma once
// A designer-configured list of calls: each an operation of a component of the same file, resolved
// when the content loads.

#include <vector>

namespace eng {

class Component;
struct MethodDesc;

struct CallList {
    struct Call {
        Component* target = nullptr;
        const MethodDesc* method = nullptr;
        void* self = nullptr;
    };
    std::vector<Call> calls;
    // In list order; calls whose target did not resolve are skipped (the loader warned of them).
    void Invoke() const;
    bool Empty() const { return calls.empty(); }
};

}  // namespace eng
