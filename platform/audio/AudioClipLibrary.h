#pragma once
// Every sound of the game, from the recipes of a folder, kept until the library goes. Loading reads
// the recipes only; a clip is made when it is first needed, by whoever needs it, and once someone
// listens (StartMaking) the rest are synthesised on a thread of the library's own, so nothing waits
// for sounds it does not play and a run that nobody hears synthesises none.
// Clips never move, so sources and the audio thread may hold plain pointers to them. Loading is main
// thread only; lookups are read-only and safe from any thread once loading is done.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace eng {

class AudioClipLibrary {
public:
    AudioClipLibrary() = default;
    ~AudioClipLibrary();
    AudioClipLibrary(const AudioClipLibrary&) = delete;
    AudioClipLibrary& operator=(const AudioClipLibrary&) = delete;

    // Loads every *.json of `folder` (sorted by name), each a recipe named after its file. Returns the
    // number of clips. A missing folder is a warning.
    int LoadFolder(const std::filesystem::path& folder);
    // The names of the clips LoadFolder would make from `folder`, without making them (sorted).
    static std::vector<std::string> RecipeNames(const std::filesystem::path& folder);
    // Loads one recipe file, or returns the clip already made under its name. A file that cannot be
    // read or parsed is a warning with the file and what the parser expected; it gives no clip.
    const AudioClip* LoadFile(const std::filesystem::path& file);

    // The clip named `name`, or null (with a warning naming it) when there is none.
    const AudioClip* Get(std::string_view name) const;
    bool Contains(std::string_view name) const { return clips.find(name) != clips.end(); }
    std::vector<std::string> Names() const;

    // Synthesises every clip not made yet on the library's thread, those asked for (Get) first.
    // Once is enough: clips loaded later are made on demand.
    void StartMaking();
    // Waits until every clip is synthesised.
    void WaitUntilMade();

private:
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
    std::thread maker;
    std::atomic<bool> stopMaking{false};
    // Clips looked up before they were made: the maker takes these first.
    mutable std::mutex wantedMutex;
    mutable std::vector<const AudioClip*> wanted;
};

}  // namespace eng
