#pragma once
// The meshes a backend can draw, each under a stable id. The built-in shapes always hold the ids of
// their kind (Box = 0, ...); a scene registers its own meshes when it loads and drops them when the
// next scene loads. The backend uploads each mesh once and re-uploads after Generation() changes.
// Main thread only; not during a frame's rendering.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/MeshData.h"

namespace eng {

using MeshId = std::uint16_t;

enum class MeshKind : MeshId { Box, Sphere, Capsule, Cylinder, Plane, Quad, Count };

class MeshLibrary {
public:
    static constexpr MeshId kBuiltinCount = static_cast<MeshId>(MeshKind::Count);

    MeshLibrary();

    static constexpr MeshId Id(MeshKind kind) { return static_cast<MeshId>(kind); }
    // A built-in kind by its content name ("box", "sphere", "capsule", "cylinder", "plane", "quad").
    static bool FindKind(std::string_view name, MeshKind& out);

    // Adds a mesh and returns its id; the name lets content refer to it (empty: no name).
    MeshId Register(MeshData mesh, std::string_view name = {});
    // The id registered under `name` (built-in kinds included), or false.
    bool Find(std::string_view name, MeshId& out) const;
    // Drops every registered mesh, keeping the built-ins, and starts a new generation.
    void ResetToBuiltins();

    std::size_t Count() const { return meshes.size(); }
    bool Contains(MeshId id) const { return id < meshes.size(); }
    // Asserts on an unknown id: draws name meshes that exist.
    const MeshData& Get(MeshId id) const;
    std::uint32_t Generation() const { return generation; }

private:
    std::vector<MeshData> meshes;
    std::vector<std::string> names;
    std::uint32_t generation = 0;
};

}  // namespace eng
