#pragma once
// Animation content: skeletons, clips and controllers read from JSON (formats in README.md beside
// this file) and kept by name.
//
// Bad content is a warning (tag "content") naming the file, the JSON pointer of the item inside it
// and what is wrong; the item is skipped and loading goes on. A file that is not JSON, or whose top
// is not an object, is an error: nothing of it is loaded and the message says what was expected
// and what was found. Problems() counts both, so --check-content can fail on any.
// Load time only: everything here allocates.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/anim/AnimControllerDef.h"
#include "platform/anim/Skeleton.h"

namespace eng {

class AnimLibrary {
public:
    // Loads <dir>/skeletons, <dir>/clips and then <dir>/controllers (every *.json in each, by file
    // name order). Controllers find their clips among those already loaded. Returns true when no
    // problem was reported.
    bool LoadFolder(const std::filesystem::path& dir);

    // Each parses `text`, reported as `fileName`, and keeps the result under its "name" (the file's
    // stem when absent), replacing an earlier item of that name. Null on an error.
    std::shared_ptr<const Skeleton> LoadSkeleton(std::string_view text, const std::string& fileName);
    std::shared_ptr<const AnimClip> LoadClip(std::string_view text, const std::string& fileName);
    std::shared_ptr<const AnimControllerDef> LoadController(std::string_view text,
                                                            const std::string& fileName);

    std::shared_ptr<const Skeleton> FindSkeleton(std::string_view name) const;
    std::shared_ptr<const AnimClip> FindClip(std::string_view name) const;
    std::shared_ptr<const AnimControllerDef> FindController(std::string_view name) const;

    const std::map<std::string, std::shared_ptr<const AnimClip>, std::less<>>& Clips() const { return clips; }
    const std::map<std::string, std::shared_ptr<const AnimControllerDef>, std::less<>>& Controllers() const {
        return controllers;
    }

    // Warns about every clip track whose bone `skeleton` lacks; returns how many there were.
    int CheckBones(const Skeleton& skeleton);

    // Warnings and errors reported so far.
    int Problems() const { return problems; }

private:
    friend class AnimContentReader;

    std::map<std::string, std::shared_ptr<const Skeleton>, std::less<>> skeletons;
    std::map<std::string, std::shared_ptr<const AnimClip>, std::less<>> clips;
    std::map<std::string, std::shared_ptr<const AnimControllerDef>, std::less<>> controllers;
    std::map<std::string, std::string, std::less<>> clipFiles;  // clip name → file, for CheckBones
    int problems = 0;
};

}  // namespace eng
