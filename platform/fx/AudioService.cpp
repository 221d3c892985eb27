#include "platform/fx/AudioService.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "platform/core/Assert.h"
#include "platform/core/BackgroundLoad.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/EventStream.h"
#include "platform/core/Log.h"

namespace eng {

namespace {

constexpr int kChunkFrames = 512;

// Synthesising every sound takes a while, and clips never change, so each folder is made once per
// process. Clips are never freed: an audio thread may still hold one.
// Never destroyed either, so the process never waits at exit for sounds still being synthesised.
std::map<std::filesystem::path, std::unique_ptr<AudioClipLibrary>>& Libraries() {
    static auto* libraries = new std::map<std::filesystem::path, std::unique_ptr<AudioClipLibrary>>;
    return *libraries;
}

// At most one folder read ahead (Preload), by its normal form.
std::optional<BackgroundLoad<std::unique_ptr<AudioClipLibrary>>>& Preloaded() {
    static auto* preloaded = new std::optional<BackgroundLoad<std::unique_ptr<AudioClipLibrary>>>;
    return *preloaded;
}

std::unique_ptr<AudioClipLibrary> LoadLibrary(const std::filesystem::path& folder) {
    auto library = std::make_unique<AudioClipLibrary>();
    library->LoadFolder(folder);
    return library;
}

// The preloaded folder joins the others.
void TakePreloaded() {
    auto& preloaded = Preloaded();
    if (!preloaded) return;
    auto& slot = Libraries()[preloaded->Source()];
    ENG_ASSERT(!slot, "a folder is preloaded only while it has no library");
    slot = preloaded->Take();
    preloaded.reset();
}

AudioClipLibrary& SharedLibrary(const std::filesystem::path& folder) {
    const std::filesystem::path normal = folder.lexically_normal();
    if (Preloaded() && Preloaded()->Source() == normal) TakePreloaded();
    auto& slot = Libraries()[normal];
    if (!slot) slot = LoadLibrary(folder);
    return *slot;
}

std::filesystem::path DefaultSoundsFolder(const World& world) {
    if (const ContentLibrary* content = world.Content()) return content->Root() / "sounds";
    if (const char* env = std::getenv("TARVO_CONTENT"); env && *env)
        return std::filesystem::path(env) / "sounds";
    return "content/sounds";
}

}  // namespace

void AudioService::Preload(const std::filesystem::path& folder) {
    const std::filesystem::path normal = folder.lexically_normal();
    if (Libraries().count(normal) || (Preloaded() && Preloaded()->Source() == normal)) return;
    TakePreloaded();
    Preloaded().emplace(normal, [folder] { return LoadLibrary(folder); });
}

AudioService::AudioService(World& w) : world(w) {
    // Until a device pulls, the mix is thrown away: no need to wait for a sound to be made.
    mixer.SetUnmadeClips(AudioMixer::UnmadeClips::AdvanceSilent);
    for (MusicVoice& m : music) {
        m.source.SetBus(AudioBus::Music);
        m.source.SetLoop(true);
        m.source.SetVolume(0);
    }
    world.AddSystem(SystemPhase::LateSystems, this, [this](float) {
        float realDelta = world.TimeData().unscaledDeltaTime;
        mixer.SetTimePitch(TimePitchFor(world.TimeData().timeScale));
        FadeMusic(realDelta);
        MixHeadless(realDelta);
    });
}

AudioService::~AudioService() {
    world.RemoveSystems(this);
    if (!voicesAdded) return;
    for (AudioSource& voice : voices) mixer.Remove(&voice);
    for (MusicVoice& m : music) mixer.Remove(&m.source);
}

void AudioService::AddVoices() {
    // On first use, so a world that never plays one counts only its objects' sources.
    if (voicesAdded) return;
    voicesAdded = true;
    for (AudioSource& voice : voices) mixer.Add(&voice);
    for (MusicVoice& m : music) mixer.Add(&m.source);
}

float AudioService::TimePitchFor(float timeScale) {
    // Halfway between the time scale and normal speed, never below half: slow motion sounds heavy
    // but still reads as the same sound.
    float t = std::clamp(timeScale, 0.0f, 1.0f);
    return std::max(0.5f, 0.5f + 0.5f * t);
}

void AudioService::ReportSound(std::string_view clip) {
    if (EventStream::Enabled()) EventStream::Emit("sound", {{"name", clip}});
}

void AudioService::PlayOneShot(std::string_view name, float volume, bool followTimeScale) {
    const AudioClip* clip = FindClip(name);
    if (!clip) return;
    AddVoices();
    // A free voice, else the one that started longest ago.
    int chosen = nextVoice;
    for (int i = 0; i < kVoices; ++i) {
        int v = (nextVoice + i) % kVoices;
        if (!voices[size_t(v)].IsPlaying()) {
            chosen = v;
            break;
        }
    }
    nextVoice = (chosen + 1) % kVoices;
    AudioSource& voice = voices[size_t(chosen)];
    voice.SetClip(clip);
    voice.SetVolume(volume);
    voice.SetFollowTimeScale(followTimeScale);
    voice.Play();
    ReportSound(clip->Name());
}

std::string_view AudioService::CurrentMusic() const {
    const MusicVoice& m = music[size_t(currentMusic)];
    const AudioClip* clip = m.source.Clip();
    return clip && m.target > 0 ? std::string_view(clip->Name()) : std::string_view();
}

void AudioService::PlayMusic(std::string_view name, float volume) {
    MusicVoice& now = music[size_t(currentMusic)];
    if (!name.empty() && now.target > 0 && now.source.Clip() && now.source.Clip()->Name() == name) {
        now.target = std::clamp(volume, 0.0f, 1.0f);
        return;
    }
    now.target = 0;
    if (name.empty()) return;
    const AudioClip* clip = FindClip(name);
    if (!clip) return;
    AddVoices();
    currentMusic = 1 - currentMusic;
    MusicVoice& next = music[size_t(currentMusic)];
    next.source.SetClip(clip);
    next.source.SetVolume(0);
    next.target = std::clamp(volume, 0.0f, 1.0f);
    next.source.Play();
    ReportSound(clip->Name());
}

void AudioService::FadeMusic(float realDelta) {
    for (MusicVoice& m : music) {
        float v = m.source.Volume();
        if (v == m.target) continue;
        float step = std::max(m.target, v) * realDelta / kMusicFade + 1e-4f;
        v = v < m.target ? std::min(m.target, v + step) : std::max(m.target, v - step);
        m.source.SetVolume(v);
        if (v == 0 && m.target == 0) m.source.Stop();
    }
}

const AudioClipLibrary& AudioService::Clips() {
    if (!clips) clips = &SharedLibrary(DefaultSoundsFolder(world));
    return *clips;
}

void AudioService::UseClipsFrom(const std::filesystem::path& folder) {
    clips = &SharedLibrary(folder);
}

void AudioService::SetDevicePulling(bool on) {
    devicePulling = on;
    mixer.SetUnmadeClips(on ? AudioMixer::UnmadeClips::WaitSilent : AudioMixer::UnmadeClips::AdvanceSilent);
    if (on) {
        Clips();
        clips->StartMaking();
    }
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
        mixer.Advance(n);
        frames -= n;
    }
}

}  // namespace eng
