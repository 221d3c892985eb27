/*
 * Reads the layer rules, then holds the quoted includes of the source files against them.
 * ReadLayerRules turns each line into a folder and the full set of folders it may reach.
 * FindUpwardIncludes walks the listed folders, uses FolderOf to place both the including file and
 * the included path, and collects each pair the set does not allow. Describe turns one such result
 * into a message.
 */
#include "tests/tree/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace SourceTree {

namespace fs = std::filesystem;

// Stops at the first bad line and returns the rules read so far, so callers must look at `error`
// before relying on them. On success `error` is left untouched and should be passed in empty.
LayerRules ReadLayerRules(const fs::path& file, std::string& error) {
    LayerRules rules;
    std::map<std::string, std::vector<std::string>> direct;
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return rules;
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        // Cutting the comment off first lets a line holding only a comment count as blank below.
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::string folder;
        if (!(words >> folder)) continue;
        if (direct.count(folder)) {
            error = file.string() + ":" + std::to_string(number) + ": " + folder + " is listed twice";
            return rules;
        }
        std::vector<std::string> below;
        for (std::string other; words >> other;) {
            // Lowest first: a folder may only name folders already listed, so the rules have no cycle.
            if (!direct.count(other)) {
                error = file.string() + ":" + std::to_string(number) + ": " + folder + " names " + other +
                        ", which is not listed above it";
                return rules;
            }
            below.push_back(other);
        }
        direct[folder] = below;
        rules.folders.push_back(folder);
        // Folders below are listed earlier, so their sets are already complete and one merge is
        // enough. With the lines "platform", "kit platform" and "flow kit", flow gets flow, kit
        // and platform.
        std::set<std::string>& closure = rules.allowed[folder];
        closure.insert(folder);
        for (const std::string& other : below)
            closure.insert(rules.allowed[other].begin(), rules.allowed[other].end());
    }
    return rules;
}

std::string FolderOf(const LayerRules& rules, const std::string& path) {
    std::string best;
    // The '/' check keeps a folder from claiming a sibling whose name merely starts the same way.
    for (const std::string& folder : rules.folders)
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/' && folder.size() > best.size())
            best = folder;
    return best;
}

std::vector<UpwardInclude> FindUpwardIncludes(const fs::path& root, const LayerRules& rules) {
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<UpwardInclude> found;
    std::set<std::string> tops;
    // A set, so that platform/core and platform/tween lead to a single walk of platform.
    for (const std::string& folder : rules.folders) tops.insert(folder.substr(0, folder.find('/')));
    std::vector<fs::path> files;
    for (const std::string& top : tops) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".inl"))
                files.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting makes the results come out the same on each
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const std::string relative = fs::relative(path, root).generic_string();
        const std::string folder = FolderOf(rules, relative);
        if (folder.empty()) continue;
        const std::set<std::string>& allowed = rules.allowed.at(folder);
        std::ifstream in(path);
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            std::smatch match;
            if (!std::regex_search(text, match, includeLine)) continue;
            const std::string include = match[1];
            const std::string top = include.substr(0, include.find('/'));
            // Not a path of this tree: a system or library header written with quotes.
            if (include.find('/') == std::string::npos || !fs::is_directory(root / top)) continue;
            const std::string includeFolder = FolderOf(rules, include);
            // An included path in no listed folder is reported too, with includeFolder empty.
            if (!includeFolder.empty() && allowed.count(includeFolder)) continue;
            found.push_back({relative, number, include, folder, includeFolder});
        }
    }
    return found;
}

std::string Describe(const UpwardInclude& include) {
    // With no listed folder to name, the message falls back to the first component of the include.
    const std::string what = include.includeFolder.empty()
                                 ? include.include.substr(0, include.include.find('/'))
                                 : include.includeFolder;
    return include.file + ":" + std::to_string(include.line) + ": includes \"" + include.include +
           "\": " + include.fileFolder + " may not use " + what;
}

}  // namespace SourceTree
