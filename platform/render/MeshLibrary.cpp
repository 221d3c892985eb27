/*
 * Meshes and their names sit in two parallel vectors whose shared index is the mesh id, so a name
 * lookup yields an index that Get uses directly.
 */
#include "platform/render/MeshLibrary.h"

#include <array>
#include <cassert>

namespace eng {

namespace {
// FindKind casts the position here to a MeshKind, so the order must match the enum and the mesh
// list in ResetToBuiltins.
constexpr std::array<std::string_view, MeshLibrary::kBuiltinCount> kKindNames = {
    "box", "sphere", "capsule", "cylinder", "plane", "quad"};
}

MeshLibrary::MeshLibrary() {
    ResetToBuiltins();
}

bool MeshLibrary::FindKind(std::string_view name, MeshKind& out) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == name) {
            out = static_cast<MeshKind>(i);
            return true;
        }
    }
    return false;
}

void MeshLibrary::ResetToBuiltins() {
    meshes = {Meshes::Box(),      Meshes::Sphere(), Meshes::Capsule(),
              Meshes::Cylinder(), Meshes::Plane(),  Meshes::Quad()};
    names.assign(kKindNames.begin(), kKindNames.end());
    ++generation;
}

MeshId MeshLibrary::Register(MeshData mesh, std::string_view name) {
    assert(meshes.size() < 0xFFFF && "mesh ids are 16 bits");
    meshes.push_back(std::move(mesh));
    names.emplace_back(name);
    return static_cast<MeshId>(meshes.size() - 1);
}

bool MeshLibrary::Find(std::string_view name, MeshId& out) const {
    if (name.empty()) return false;
    // The first match wins: a mesh registered as "box" is reached only by its id, since Find still
    // gives 0.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            out = static_cast<MeshId>(i);
            return true;
        }
    }
    return false;
}

// The reference points into the vector, so a later Register or reset can invalidate it.
const MeshData& MeshLibrary::Get(MeshId id) const {
    assert(Contains(id) && "unknown mesh id");
    return meshes[id];
}

}  // namespace eng
