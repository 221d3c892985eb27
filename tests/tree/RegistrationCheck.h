#pragma once
// Checks that every type a library describes to the content loader (a `Describe(TypeBuilder<T>&)`
// declaration) is named in that library's RegisterTypes.cpp: the nearest one at or above the file's
// folder. A type content never names would otherwise be missed until someone writes it in a scene.

#include <filesystem>
#include <string>
#include <vector>

namespace SourceTree {

struct UnregisteredType {
    std::string file;  // relative to the root, with '/'
    int line = 0;
    std::string type;
    std::string registerFile;  // empty when no RegisterTypes.cpp is at or above the file
};

// Looks at every .h and .cpp below `folders` (relative to `root`).
std::vector<UnregisteredType> FindUnregisteredTypes(const std::filesystem::path& root,
                                                    const std::vector<std::string>& folders);

// "kit/Pool.h:12: Pool is described but kit/RegisterTypes.cpp does not name it"
std::string Describe(const UnregisteredType& type);

}  // namespace SourceTree
