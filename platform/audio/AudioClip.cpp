/*
 * Moves clips, makes the samples of a deferred clip once, and writes a clip out as a WAV file. A
 * reader that finds `ready` false goes from Prepare into MakeNow, which runs the maker under
 * `making` and publishes the samples with a release store that pairs with Prepare's acquire load.
 * WriteWav reads through the same accessors, so it can be the call that makes the clip.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace eng {

namespace {
// Lowest byte first, as WAV wants: 48000 (0xBB80) in 4 bytes goes out as 80 BB 00 00.
void Put(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xff));
}
}  // namespace

// A mutex cannot be moved, so the new clip starts with its own unlocked one.
AudioClip::AudioClip(AudioClip&& other) noexcept
    : name(std::move(other.name)),
      samples(std::move(other.samples)),
      make(std::move(other.make)),
      ready(other.ready.load()),
      loop(other.loop),
      count(other.count.load()) {}

AudioClip& AudioClip::operator=(AudioClip&& other) noexcept {
    name = std::move(other.name);
    samples = std::move(other.samples);
    make = std::move(other.make);
    ready.store(other.ready.load());
    loop = other.loop;
    count.store(other.count.load());
    return *this;
}

void AudioClip::MakeNow() const {
    std::lock_guard lock(making);
    // A caller that waited on the lock finds the work done here; the mutex already orders the
    // data, so relaxed is enough.
    if (ready.load(std::memory_order_relaxed)) return;
    if (make) samples = make();
    make = nullptr;
    // The count told ahead is what the clip has.
    if (count.load() >= 0)
        samples.resize(static_cast<std::size_t>(count.load()), 0.0f);
    else
        count.store(static_cast<int>(samples.size()));
    ready.store(true, std::memory_order_release);
}

bool WriteWav(const AudioClip& clip, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::uint32_t dataBytes = std::uint32_t(clip.SampleCount()) * 2;
    out.write("RIFF", 4);
    // 36 is what follows this field besides the data: 4 for "WAVE", 24 for the format chunk, 8 for
    // the data header.
    Put(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);                    // format chunk size
    Put(out, 1, 2);                     // PCM
    Put(out, 1, 2);                     // mono
    Put(out, kAudioSampleRate, 4);      // sample rate
    Put(out, kAudioSampleRate * 2, 4);  // bytes per second
    Put(out, 2, 2);                     // bytes per frame
    Put(out, 16, 2);                    // bits per sample
    out.write("data", 4);
    Put(out, dataBytes, 4);
    for (float s : clip.Samples()) {
        // Clamped before scaling so a sample of 2.0 becomes 32767 instead of wrapping.
        auto v = std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        Put(out, std::uint16_t(v), 2);
    }
    return bool(out);
}

}  // namespace eng
