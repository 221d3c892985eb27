#pragma once
// Sound out through SDL: one stereo float device at 48 kHz that pulls its samples from the caller's
// mixer. The mixer runs on SDL's audio thread, so it must not take locks the main thread holds
// long, and must not allocate. Without an audio device this logs once and stays silent.
// Looking for a device can take a tenth of a second (longer still when there is none), so the game
// opens it on a thread of its own while its first frames draw, and lets it pull once it is there.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace eng {

class AudioOut {
public:
    // Fills `frames` frames of interleaved left/right samples in -1..1.
    using Mixer = std::function<void(float* interleavedStereo, int frames)>;

    static constexpr int kSampleRate = 48000;

    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // False when there is no device; the game goes on without sound.
    bool Open(Mixer mixer);
    // Looks for the device on another thread; it stays silent until Started() says it pulls.
    void OpenInBackground(Mixer mixer);
    // Main thread, once a frame after OpenInBackground: true once the device is open and pulling
    // (from then on, every call), false while it is still being looked for or when there is none.
    bool Started();
    // Waits for a background opening still going on, then closes the device.
    void Close();
    bool IsOpen() const { return device != 0; }
    int SampleRate() const { return sampleRate; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    // The device, paused; 0 (and logged) when there is none.
    std::uint32_t OpenPaused();

    Mixer mixer;
    std::uint32_t device = 0;
    std::thread opener;
    std::atomic<bool> openerDone{false};
    std::uint32_t openedDevice = 0;  // the opener's result, read once openerDone is set
    int sampleRate = kSampleRate;
};

}  // namespace eng
