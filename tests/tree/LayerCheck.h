#pragma once
// Checks that every quoted include of the source tree points down the layers written in a rules file
// (tests/tree/layers.txt): one line per folder, then the folders it may include.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace SourceTree {

struct LayerRules {
    // Folder -> folders it may include, its own and those below it included (the closure).
    std::map<std::string, std::set<std::string>> allowed;
    // The folders in the order the file lists them, lowest first.
    std::vector<std::string> folders;
};

struct UpwardInclude {
    std::string file;  // relative to the root, with '/'
    int line = 0;
    std::string include;
    std::string fileFolder;
    std::string includeFolder;  // empty when the included path is in no listed folder
};

// Reads the rules; on a malformed line or an unknown folder named, `error` says which line and why.
LayerRules ReadLayerRules(const std::filesystem::path& file, std::string& error);

// The listed folder that holds `path` (relative, '/'-separated): the longest; empty if none.
std::string FolderOf(const LayerRules& rules, const std::string& path);

// Every include of a .h/.cpp below the listed folders of `root` that the rules do not allow. An
// include is checked when its first component is a folder of `root` (others are system or library
// headers).
std::vector<UpwardInclude> FindUpwardIncludes(const std::filesystem::path& root, const LayerRules& rules);

// "kit/ui/Screen.cpp:5: includes "flow/UIManager_Tarvo.h": kit may not use flow"
std::string Describe(const UpwardInclude& include);

}  // namespace SourceTree
