/*
 * Finds described types that their library's registration file does not mention.
 * FindUnregisteredTypes scans sources line by line for Describe declarations, asks RegisterFileFor
 * for the nearest registration file, and searches that file's text, stripped of includes, for the
 * type's name. Describe words each result according to whether a registration file was found.
 */
#include "tests/tree/RegistrationCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>

namespace SourceTree {

namespace fs = std::filesystem;

namespace {

// The file without its include lines: a header named after a type is no registration of it.
std::string ReadWithoutIncludes(const fs::path& file) {
    std::ifstream in(file);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.find("#include") == std::string::npos) kept += line + "\n";
    return kept;
}

// The nearest RegisterTypes.cpp from `folder` up to `root`; empty if none.
fs::path RegisterFileFor(const fs::path& root, fs::path folder) {
    // For a file in kit/ui this tries kit/ui, then kit, then the root itself before giving up. The
    // parent checks end the climb at the top of the file system if `root` is never met.
    for (;;) {
        if (fs::exists(folder / "RegisterTypes.cpp")) return folder / "RegisterTypes.cpp";
        if (folder == root || !folder.has_parent_path() || folder.parent_path() == folder) return {};
        folder = folder.parent_path();
    }
}

}  // namespace

std::vector<UnregisteredType> FindUnregisteredTypes(const fs::path& root,
                                                    const std::vector<std::string>& folders) {
    // Matches within a single line and captures the type's last name without its namespaces:
    // "static void Describe(eng::TypeBuilder<Screen>& t)" gives Screen.
    static const std::regex describe(
        R"re(^\s*(?:static\s+)?void\s+(?:\w+::)*Describe\(\s*(?:eng::)?TypeBuilder<\s*(?:\w+::)*(\w+)\s*>)re");
    std::vector<fs::path> files;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::map<fs::path, std::string> registerTexts;
    std::vector<UnregisteredType> found;
    for (const fs::path& path : files) {
        std::ifstream in(path);
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            std::smatch match;
            if (!std::regex_search(text, match, describe)) continue;
            const std::string type = match[1];
            const fs::path registerFile = RegisterFileFor(root, path.parent_path());
            UnregisteredType missing{fs::relative(path, root).generic_string(), number, type, ""};
            if (registerFile.empty()) {
                found.push_back(missing);
                continue;
            }
            // Many types share one registration file, so its text is read on first need and kept.
            auto [it, fresh] = registerTexts.try_emplace(registerFile);
            if (fresh) it->second = ReadWithoutIncludes(registerFile);
            // The word boundaries keep a longer name such as PanelGroup from counting as Panel.
            if (std::regex_search(it->second, std::regex("\\b" + type + "\\b"))) continue;
            missing.registerFile = fs::relative(registerFile, root).generic_string();
            found.push_back(missing);
        }
    }
    return found;
}

std::string Describe(const UnregisteredType& type) {
    const std::string where =
        type.file + ":" + std::to_string(type.line) + ": " + type.type + " is described but ";
    if (type.registerFile.empty()) return where + "no RegisterTypes.cpp is at or above its folder";
    return where + type.registerFile + " does not name it";
}

}  // namespace SourceTree
