/*
 * Keeps the player's on/off settings in the current world and mirrors them to a small JSON file in
 * the data folder. Load reads and checks that file, falls back to the defaults when it is absent
 * or unusable, then publishes the result and calls the listeners. Set goes the other way: it
 * updates the live values, calls the listeners and then writes the file. The single-setting
 * setters copy the live values, change one flag and go through Set.
 */
#include "kit/PlayerSettings.h"

#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <vector>

#include "kit/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Storage.h"
#include "platform/core/World.h"

namespace Brantik {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "settings";
// A settings file is a line; anything far larger is not one and is not read whole.
constexpr std::size_t kMaxBytes = 4096;

// The settings in force and their listeners belong to the world, as the data folder they come from.
struct Settings {
    PlayerSettingsData data;
    eng::Action changed;
};
Settings& State() {
    return eng::World::Current().Local<Settings>();
}
PlayerSettingsData& Live() {
    return State().data;
}

// Ties a JSON key to its member, so that Parse and Encode share one table; a new setting needs a
// row in kFields to be both read and written.
struct Field {
    const char* name;
    bool PlayerSettingsData::*member;
};
constexpr Field kFields[] = {{"sound", &PlayerSettingsData::sound},
                             {"music", &PlayerSettingsData::music},
                             {"vibration", &PlayerSettingsData::vibration},
                             {"fullscreen", &PlayerSettingsData::fullscreen}};

// The file's problem in a few words, or empty when `text` is a settings object.
std::string Parse(const std::string& text, const fs::path& path, PlayerSettingsData& out) {
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return "it is not JSON";
    if (!json.is_object()) return "it is not a JSON object";
    for (const auto& [key, value] : json.items()) {
        const Field* field = nullptr;
        for (const Field& f : kFields)
            if (key == f.name) field = &f;
        if (!field) {
            eng::Log::Warning(kTag, path.string() + ": unknown setting \"" + key + "\" ignored");
            continue;
        }
        // One bad entry does not condemn the file. With {"sound": 1, "music": false}, sound keeps
        // the value already in `out`, music is turned off, and the result still counts as success.
        if (!value.is_boolean()) {
            eng::Log::Warning(kTag, path.string() + ": \"" + key + "\" should be true or false, found " +
                                        value.dump() + "; keeping " +
                                        (out.*(field->member) ? "true" : "false"));
            continue;
        }
        out.*(field->member) = value.get<bool>();
    }
    return {};
}

// Keeps the damaged file for a look later; the defaults hold.
void SetAside(const fs::path& path, const std::string& problem) {
    fs::path bad = path;
    bad += ".bad";
    std::error_code ec;
    // Clears an earlier .bad file or folder that could block the rename, so only the latest
    // damaged file is kept. A failure here is ignored, as the rename decides the outcome.
    fs::remove_all(bad, ec);
    ec.clear();
    fs::rename(path, bad, ec);
    if (ec) {
        eng::Log::Warning(kTag, "The settings file " + path.string() + " cannot be read (" + problem +
                                    ") nor moved aside (" + ec.message() + "); using the defaults");
        return;
    }
    eng::Log::Warning(kTag, "The settings file " + path.string() + " cannot be read (" + problem +
                                "); kept it as " + bad.string() + " and using the defaults");
}

// The returned text counts only if `problem` is still empty afterwards.
std::string ReadSmallFile(const fs::path& path, std::string& problem) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        problem = "it is not a regular file";
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "it cannot be opened";
        return {};
    }
    // One byte more than the limit tells a full file from an oversized one: 4096 bytes pass, while
    // a longer file fills all 4097 and is refused without reading the rest.
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end early sets the fail bit on every normal file, so only the bad bit is
    // tested.
    if (in.bad()) problem = "it cannot be read";
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxBytes) problem = "it is larger than " + std::to_string(kMaxBytes) + " bytes";
    return text;
}

}  // namespace

fs::path PlayerSettings::Path() {
    return eng::Storage::DataFolder() / fileName;
}

const PlayerSettingsData& PlayerSettings::Current() {
    return Live();
}

eng::Action& PlayerSettings::Changed() {
    return State().changed;
}

// Writes every setting in the table on one line. Unknown keys that Parse skipped are therefore
// gone from the file after the next Set.
std::string PlayerSettings::Encode(const PlayerSettingsData& data) {
    nlohmann::json json = nlohmann::json::object();
    for (const Field& f : kFields) json[f.name] = data.*(f.member);
    return json.dump() + "\n";
}

const PlayerSettingsData& PlayerSettings::Load() {
    PlayerSettingsData read;
    try {
        const fs::path path = Path();
        std::error_code ec;
        // Does not follow links, so a dangling link counts as present and is set aside, while a
        // file that does not exist yields the defaults without a warning.
        if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
            std::string problem;
            std::string text = ReadSmallFile(path, problem);
            PlayerSettingsData parsed;
            if (problem.empty()) problem = Parse(text, path, parsed);
            if (problem.empty())
                read = parsed;
            else
                SetAside(path, problem);
        }
    } catch (const std::exception& e) {
        eng::Log::Warning(kTag,
                          std::string("Cannot read the settings: ") + e.what() + "; using the defaults");
        read = {};
    }
    // Stored before the listeners run, so those that call Current() see the new values. They are
    // called even if nothing changed.
    Live() = read;
    Changed().Invoke();
    return Live();
}

// The choice takes effect before it is written, so it holds for this session even when the write
// fails; false means only that it was not saved.
bool PlayerSettings::Set(const PlayerSettingsData& data) {
    Live() = data;
    Changed().Invoke();
    try {
        std::string text = Encode(data);
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        AtomicWriteResult result = AtomicFile::Write(Path(), bytes);
        if (result.ok) {
            eng::Storage::NotifyWritten();
            return true;
        }
        eng::Log::Warning(kTag, "Cannot write the settings file " + Path().string() + ": " + result.error);
    } catch (const std::exception& e) {
        eng::Log::Warning(kTag, std::string("Cannot write the settings file: ") + e.what());
    }
    return false;
}

bool PlayerSettings::SetSound(bool on) {
    // Starts from a copy of the live values, so the other settings are written back as they are.
    PlayerSettingsData d = Live();
    d.sound = on;
    return Set(d);
}

bool PlayerSettings::SetMusic(bool on) {
    PlayerSettingsData d = Live();
    d.music = on;
    return Set(d);
}

bool PlayerSettings::SetVibration(bool on) {
    PlayerSettingsData d = Live();
    d.vibration = on;
    return Set(d);
}

bool PlayerSettings::SetFullscreen(bool on) {
    PlayerSettingsData d = Live();
    d.fullscreen = on;
    return Set(d);
}

}  // namespace Brantik
