#include "platform/sdl/AudioOut.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/core/Log.h"

namespace eng {

AudioOut::~AudioOut() {
    Close();
}

bool AudioOut::Open(Mixer newMixer) {
    Close();
    mixer = std::move(newMixer);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info("audio", std::string("no audio device, going on without sound: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms: short enough for shots to feel immediate
    want.callback = &AudioOut::Callback;
    want.userdata = this;
    // SDL converts if the device wants another rate; the mixer always sees stereo float.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        Log::Info("audio", std::string("no audio device, going on without sound: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    sampleRate = have.freq;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioOut::Close() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOut*>(self);
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    if (out->mixer) out->mixer(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace eng
