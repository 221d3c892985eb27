#include "platform/fx/AudioService.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"

namespace eng {

namespace {

constexpr int kChunkFrames = 512;

// Synthesising every sound takes a while, and clips never change, so each folder is made once per
// process. Clips are never freed: an audio thread may still hold one.
// Never destroyed either, so the process never waits at exit for sounds still being synthesised.
const AudioClipLibrary& SharedLibrary(const std::filesystem::path& folder) {
    static auto* libraries = new std::map<std::filesystem::path, std::unique_ptr<AudioClipLibrary>>;
    auto& slot = (*libraries)[folder.lexically_normal()];
    if (!slot) {
        slot = std::make_unique<AudioClipLibrary>();
        slot->LoadFolder(folder);
    }
    return *slot;
}

std::filesystem::path DefaultSoundsFolder(const World& world) {
    if (const ContentLibrary* content = world.Content()) return content->Root() / "sounds";
    if (const ContentLibrary* content = ContentLibrary::Current()) return content->Root() / "sounds";
    if (const char* env = std::getenv("TARVO_CONTENT"); env && *env)
        return std::filesystem::path(env) / "sounds";
    return "content/sounds";
}

}  // namespace

AudioService::AudioService(World& w) : world(w) {
    scratch.resize(static_cast<size_t>(kChunkFrames) * 2);
    world.AddSystem(SystemPhase::LateSystems, this,
                    [this](float) { MixHeadless(world.TimeData().unscaledDeltaTime); });
}

AudioService::~AudioService() {
    world.RemoveSystems(this);
}

const AudioClipLibrary& AudioService::Clips() {
    if (!clips) clips = &SharedLibrary(DefaultSoundsFolder(world));
    return *clips;
}

void AudioService::UseClipsFrom(const std::filesystem::path& folder) {
    clips = &SharedLibrary(folder);
}

const AudioClip* AudioService::FindClip(std::string_view name) {
    return Clips().Get(name);
}

void AudioService::MixHeadless(float realDelta) {
    if (devicePulling) {
        owedFrames = 0;
        return;
    }
    owedFrames += static_cast<double>(std::max(0.0f, realDelta)) * kAudioSampleRate;
    int frames = static_cast<int>(std::floor(owedFrames));
    owedFrames -= frames;
    while (frames > 0) {
        int n = std::min(frames, kChunkFrames);
        mixer.Mix(scratch.data(), n);
        frames -= n;
    }
}

}  // namespace eng
