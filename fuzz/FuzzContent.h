#pragma once
// The content loader's fuzzing ground: a content folder made once per run from the shipped content
// (scene list, layers, templates, assets), into which each input is written as one file, and a
// component type with a setting of every kind the loader reads, so inputs reach every codec.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace fuzz {

// The core's types and the fuzzing component, asset and record; before the first input.
void RegisterTypes();
// The folder, made on first use; removed when the process ends.
const std::filesystem::path& ContentRoot();
// Writes the input over the file `relative` of the folder.
void WriteInput(const std::filesystem::path& relative, const std::uint8_t* data, std::size_t size);
// Every content warning names the file it is about: "FILE.json: ...".
void RequireEveryWarningNamesAFile(const std::vector<eng::LogMessage>& messages);

}  // namespace fuzz
