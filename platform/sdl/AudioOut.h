#pragma once
// Sound out through SDL: one stereo float device at 48 kHz that pulls its samples from the caller's
// mixer. The mixer runs on SDL's audio thread, so it must not take locks the main thread holds
// long, and must not allocate. Without an audio device this logs once and stays silent.

#include <cstdint>
#include <functional>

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
    void Close();
    bool IsOpen() const { return device != 0; }
    int SampleRate() const { return sampleRate; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    Mixer mixer;
    std::uint32_t device = 0;
    int sampleRate = kSampleRate;
};

}  // namespace eng
