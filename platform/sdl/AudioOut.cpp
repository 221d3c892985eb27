/*
 * Opens an SDL audio device, at once or on a helper thread, and feeds it from the caller's mixer.
 * Both ways store the mixer first, open the device paused and unpause it on the calling thread, so
 * the callback finds the mixer in place. Close joins the helper before it touches the device.
 */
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
    device = OpenPaused();
    if (device) SDL_PauseAudioDevice(device, 0);
    return device != 0;
}

void AudioOut::OpenInBackground(Mixer newMixer) {
    Close();
    mixer = std::move(newMixer);
    openerDone = false;
    opener = std::thread([this] {
        openedDevice = OpenPaused();
        // Pairs with the acquire in Started: whoever sees the flag also sees openedDevice and
        // sampleRate.
        openerDone.store(true, std::memory_order_release);
    });
}

bool AudioOut::Started() {
    if (opener.joinable()) {
        if (!openerDone.load(std::memory_order_acquire)) return false;
        // After the join the thread is no longer joinable, so later calls skip this block and just
        // report the device.
        opener.join();
        device = openedDevice;
        if (device) SDL_PauseAudioDevice(device, 0);
    }
    return device != 0;
}

std::uint32_t AudioOut::OpenPaused() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info("audio", std::string("no audio device, going on without sound: ") + SDL_GetError());
        return 0;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms: short enough for shots to feel immediate
    want.callback = &AudioOut::Callback;
    want.userdata = this;
    // SDL converts if the device wants another rate; the mixer always sees stereo float.
    SDL_AudioDeviceID opened =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (opened == 0) {
        Log::Info("audio", std::string("no audio device, going on without sound: ") + SDL_GetError());
        // Balances the init above; Close does the same for a device that did open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    sampleRate = have.freq;
    return opened;
}

void AudioOut::Close() {
    if (opener.joinable()) {
        opener.join();
        device = openedDevice;
    }
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOut*>(self);
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    // A stereo float frame is 8 bytes, so 4096 bytes ask for 512 frames.
    if (out->mixer) out->mixer(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace eng
