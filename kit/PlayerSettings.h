#pragma once
// The player's settings: sound, music, vibration and the window's fullscreen, kept in their own
// small file "settings.json" in the data folder, beside the save and never inside it:
//
//   {"sound": true, "music": true, "vibration": true, "fullscreen": false}
//
// Read as safely as the save: a missing file means the defaults (all on, windowed); a file that is
// not such an object is kept beside it as "settings.json.bad" with a warning naming it and what is
// wrong, and the defaults are used; a field of the wrong kind or an unknown field is a warning and
// the rest is kept. Written whole through a temporary file, so an interrupted write keeps the old one.
// The settings in force belong to the current world (World::Current()), as its data folder does.

#include <filesystem>
#include <string>

#include "platform/core/Callbacks.h"

namespace Brantik {

struct PlayerSettingsData {
    bool sound = true;
    bool music = true;
    bool vibration = true;
    bool fullscreen = false;
    bool operator==(const PlayerSettingsData&) const = default;
};

class PlayerSettings {
public:
    static constexpr const char* fileName = "settings.json";
    static std::filesystem::path Path();

    // The settings in force; what Load read, or the defaults before that.
    static const PlayerSettingsData& Current();
    // Reads the file (see above) and makes it current; raises Changed.
    static const PlayerSettingsData& Load();
    // Makes `data` current, writes the file and raises Changed. False (with a warning) if it
    // cannot be written; the settings still hold for this run.
    static bool Set(const PlayerSettingsData& data);
    static bool SetSound(bool on);
    static bool SetMusic(bool on);
    static bool SetVibration(bool on);
    static bool SetFullscreen(bool on);

    // Raised whenever the current settings are replaced, so the sound and haptics follow them.
    static eng::Action& Changed();

    // The file's text for `data`.
    static std::string Encode(const PlayerSettingsData& data);
};

}  // namespace Brantik
