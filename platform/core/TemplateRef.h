#pragma once
// A reference to an object template by name; resolved when the content loads, copied with
// ContentLibrary::Instantiate.

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace eng {

struct TemplateRef {
    std::string name;
    const nlohmann::json* tree = nullptr;  // owned by the content library
    explicit operator bool() const { return tree != nullptr; }
};

}  // namespace eng
