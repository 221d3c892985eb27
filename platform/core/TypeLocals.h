#pragma once
// One value of each type T for an owner (a world, a content library): made on first use, destroyed
// with the owner. Each owner kind numbers its types on its own; a type's slot is the same in every
// owner of that kind, so a lookup is an index. O(1).

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

template <typename Owner>
class TypeLocals {
public:
    template <typename T>
    T& Get() {
        const std::size_t index = IndexOf<T>();
        if (index >= boxes.size()) boxes.resize(index + 1);
        if (!boxes[index]) boxes[index] = std::make_unique<Box<T>>();
        return static_cast<Box<T>&>(*boxes[index]).value;
    }
    // Destroys every value, the last slot first, while the owner is still whole.
    void Clear() {
        while (!boxes.empty()) boxes.pop_back();
    }

private:
    struct BoxBase {
        virtual ~BoxBase() = default;
    };
    template <typename T>
    struct Box final : BoxBase {
        T value{};
    };
    static std::size_t NextIndex() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }
    template <typename T>
    static std::size_t IndexOf() {
        static const std::size_t index = NextIndex();
        return index;
    }

    std::vector<std::unique_ptr<BoxBase>> boxes;
};

}  // namespace eng
