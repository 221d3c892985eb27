/*
 * Turns a folder of JSON recipes into clips keyed by file stem, and makes their samples later on a
 * worker thread, or in place where there are no threads. LoadFile keeps the parsed recipe in a
 * lambda inside the clip, and no sample is computed until something calls Prepare. StartMaking
 * takes a snapshot of the unmade clips for the worker, which serves what Get has put in `wanted`
 * before going on with the snapshot.
 */
#include "platform/audio/AudioClipLibrary.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/audio/SynthRecipe.h"
#include "platform/core/Log.h"

namespace eng {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A page without threads (they need a cross-origin isolated server) makes the sounds while loading.
constexpr bool kMakerThread = false;
#else
constexpr bool kMakerThread = true;
#endif
}  // namespace

std::vector<std::string> AudioClipLibrary::RecipeNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

int AudioClipLibrary::LoadFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        Log::Warning("audio", folder.string() + ": no such folder of sounds");
        return 0;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    int made = 0;
    // A name that was loaded before counts too, since LoadFile returns its existing clip.
    for (const auto& file : files)
        if (LoadFile(file)) ++made;
    return made;
}

AudioClipLibrary::~AudioClipLibrary() {
    // The worker looks at the flag between clips, so the join waits for at most the clip in
    // progress. It must end before the members it uses are destroyed.
    stopMaking = true;
    if (maker.joinable()) maker.join();
}

void AudioClipLibrary::StartMaking() {
    // A finished thread stays joinable until it is joined, so a second call stops here even when
    // the work is done.
    if (maker.joinable()) return;
    std::vector<const AudioClip*> pending;
    for (const auto& [name, clip] : clips)
        if (!clip->IsReady()) pending.push_back(clip.get());
    if (pending.empty()) return;
    if (!kMakerThread) {
        for (const AudioClip* clip : pending) clip->Prepare();
        return;
    }
    // Reserved before the thread starts: Get pushes only while there is room, so a lookup does not
    // allocate. When the list is full, a clip of the snapshot loses only its priority.
    wanted.reserve(pending.size());
    maker = std::thread([this, pending = std::move(pending)] {
        std::size_t next = 0;
        while (!stopMaking) {
            const AudioClip* clip = nullptr;
            {
                // Held just to pick a clip, not to make it, so Get does not wait for a synthesis.
                // The newest request is taken first.
                std::lock_guard lock(wantedMutex);
                while (!clip && !wanted.empty()) {
                    clip = wanted.back();
                    wanted.pop_back();
                    if (clip->IsReady()) clip = nullptr;
                }
            }
            while (!clip && next < pending.size()) {
                clip = pending[next++];
                if (clip->IsReady()) clip = nullptr;
            }
            // Both lists are used up and the thread ends; a clip asked for later is made by its
            // first reader.
            if (!clip) return;
            clip->Prepare();
        }
    });
}

void AudioClipLibrary::WaitUntilMade() {
    if (maker.joinable()) maker.join();
    // Catches clips loaded after the worker took its snapshot, or all of them if it was not
    // started.
    for (const auto& [name, clip] : clips) clip->Prepare();
}

const AudioClip* AudioClipLibrary::LoadFile(const std::filesystem::path& file) {
    std::string name = file.stem().string();
    // The first file under a stem wins; a later one of the same stem is not even opened.
    if (auto it = clips.find(name); it != clips.end()) return it->second.get();

    std::ifstream in(file);
    if (!in) {
        Log::Warning("audio", file.string() + ": cannot open the sound recipe");
        return nullptr;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers beyond a double (1e400)
        Log::Warning("audio", file.string() + ": cannot parse the sound recipe: " + e.what());
        return nullptr;
    }
    SynthRecipe recipe = ReadSynthRecipe(json, file.string());
    bool loop = recipe.loop;
    // Loop and count are read before the recipe is moved into the lambda below.
    int count = SynthesizedSampleCount(recipe);
    auto clip = std::make_unique<AudioClip>(
        name, [recipe = std::move(recipe), name] { return Synthesize(recipe, name).ReleaseSamples(); }, loop,
        count);
    // Moving the unique_ptr into the map leaves the clip at the same address, so this pointer
    // stays good.
    const AudioClip* made = clip.get();
    clips.emplace(std::move(name), std::move(clip));
    return made;
}

const AudioClip* AudioClipLibrary::Get(std::string_view name) const {
    if (auto it = clips.find(name); it != clips.end()) {
        const AudioClip* clip = it->second.get();
        if (!clip->IsReady() && maker.joinable()) {
            std::lock_guard lock(wantedMutex);
            if (wanted.size() < wanted.capacity()) wanted.push_back(clip);
        }
        return clip;
    }
    Log::Warning("audio", "no sound named \"" + std::string(name) + "\"");
    return nullptr;
}

std::vector<std::string> AudioClipLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : clips) names.push_back(name);
    return names;
}

}  // namespace eng
