/*
 * Mixes the playing sources of a fixed table of atomic slots into stereo and limits the sum. Add
 * and Remove change the table while Mix or Advance walks it and hands the sources to MixSource,
 * which restarts, resamples, moves on or ends them. `mixEpoch` ties the two sides: it is odd
 * during a pass, so Remove can tell when a pass may still hold its source. A source's cursor, last
 * gain and seen play count are plain fields of the passes, so two passes must not overlap.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/core/Log.h"

namespace eng {

namespace {
// The limiter's gain creeps back toward 1 by this share of the way each sample.
const float kReleaseStep = 1.0f - std::exp(-1.0f / (AudioMixer::kLimiterRelease * kAudioSampleRate));
}  // namespace

// `capacity` is declared before `slots`, so the array is sized by the clamped member, at least 1,
// and not by the argument.
AudioMixer::AudioMixer(int capacity)
    : capacity(std::max(capacity, 1)), slots(new std::atomic<AudioSource*>[size_t(this->capacity)]) {
    for (int i = 0; i < this->capacity; ++i) slots[size_t(i)].store(nullptr);
}

bool AudioMixer::Add(AudioSource* source) {
    if (!source) return false;
    int freeSlot = -1;
    for (int i = 0; i < capacity; ++i) {
        AudioSource* s = slots[size_t(i)].load();
        if (s == source) return true;
        // The scan goes on past a free slot because the source may sit behind it: with slots
        // {null, A}, adding A must find A and not store it twice.
        if (!s && freeSlot < 0) freeSlot = i;
    }
    if (freeSlot < 0) {
        Log::Warning("audio",
                     "the mixer is full (" + std::to_string(capacity) + " sources); a source stays silent");
        return false;
    }
    slots[size_t(freeSlot)].store(source);
    return true;
}

void AudioMixer::Remove(AudioSource* source) {
    bool found = false;
    for (int i = 0; i < capacity; ++i) {
        if (slots[size_t(i)].load() == source) {
            // Cleared before the epoch is read below. A pass raises the epoch before it loads
            // slots, so one that starts after an even reading finds null here.
            slots[size_t(i)].store(nullptr);
            found = true;
        }
    }
    if (!found) return;
    // A Mix that began before the slot was cleared may still hold the source: wait for it to end.
    // Later ones cannot see it.
    std::uint32_t epoch = mixEpoch.load();
    // Waits for the value to change, not to become even: if it goes from 5 to 7 between two looks,
    // the pass that mattered is over.
    if (epoch & 1) {
        while (mixEpoch.load() == epoch) std::this_thread::yield();
    }
}

int AudioMixer::SourceCount() const {
    int n = 0;
    for (int i = 0; i < capacity; ++i) n += slots[size_t(i)].load() != nullptr;
    return n;
}

void AudioMixer::SetMasterVolume(float volume) {
    // Clamp would let not-a-number through, since its comparisons are all false.
    masterVolume.store(std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

void AudioMixer::SetTimePitch(float pitch) {
    timePitch.store(
        std::isnan(pitch) ? 1.0f : std::clamp(pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch),
        std::memory_order_relaxed);
}

void AudioMixer::Mix(float* out, int frames) {
    mixEpoch.fetch_add(1);
    std::fill(out, out + 2 * std::max(frames, 0), 0.0f);
    if (frames > 0) {
        float master = IsMuted() ? 0.0f : MasterVolume();
        for (int i = 0; i < capacity; ++i)
            if (AudioSource* s = slots[size_t(i)].load()) MixSource(*s, out, frames, master);
        // Instant attack: a frame that would pass the limit is cut to it at once, so nothing
        // overshoots; the release is slow enough not to pump on every shot.
        float gain = limiterGain;
        for (int f = 0; f < frames; ++f) {
            float peak = std::max(std::abs(out[2 * f]), std::abs(out[2 * f + 1]));
            // The step is about 1/12000, so 12000 quiet samples (0.25 s) bring a gain of 0.5 back
            // to about 0.82.
            gain += (1.0f - gain) * kReleaseStep;
            // A peak of 1.6 at gain 1 sets the gain to 0.5 and comes out at 0.8. Both channels
            // share the gain, which keeps their balance.
            if (peak * gain > kLimit) gain = kLimit / peak;
            // Catches what rounding in the product could leave just above the limit.
            out[2 * f] = std::clamp(out[2 * f] * gain, -kLimit, kLimit);
            out[2 * f + 1] = std::clamp(out[2 * f + 1] * gain, -kLimit, kLimit);
        }
        limiterGain = gain;
    }
    mixEpoch.fetch_add(1);
}

void AudioMixer::Advance(int frames) {
    mixEpoch.fetch_add(1);
    if (frames > 0) {
        float master = IsMuted() ? 0.0f : MasterVolume();
        for (int i = 0; i < capacity; ++i)
            if (AudioSource* s = slots[size_t(i)].load()) MixSource(*s, nullptr, frames, master);
    }
    mixEpoch.fetch_add(1);
}

void AudioMixer::MixSource(AudioSource& source, float* out, int frames, float master) {
    // Read once: the exchange at the end compares against this value to see whether Play or Stop
    // came in between.
    std::uint32_t state = source.state.load();
    float target = IsBusMuted(source.Bus()) ? 0.0f : source.Volume() * master;
    std::uint32_t plays = state >> 1;
    // Compared for inequality, so it also holds when the count wraps. Several Plays between two
    // passes make one restart.
    if (plays != source.mixedPlays) {
        source.mixedPlays = plays;
        source.cursor = 0;
        source.lastGain = target;  // a fresh start has nothing to glide from
    }
    if (!(state & 1)) return;

    const AudioClip* clip = source.clip.load();
    const UnmadeClips unmadeHow = unmade.load(std::memory_order_relaxed);
    const bool unmadeClip = clip && unmadeHow != UnmadeClips::MakeFirst && !clip->IsReady();
    // The cursor does not move here, so the clip has lost nothing when its samples arrive.
    if (unmadeClip && unmadeHow == UnmadeClips::WaitSilent) {
        source.lastGain = target;
        return;
    }
    bool loop = source.Loop();
    bool ended = false;
    // A one-shot with nothing to play ends at once; a loop stays playing in silence. Asking for
    // the count makes a clip whose length is not known ahead.
    if (!clip || clip->SampleCount() == 0) {
        ended = !loop;
    } else if (unmadeClip || !out) {
        // Nobody hears this mix: only the time moves on.
        const int n = clip->SampleCount();
        // Clip samples per output frame: pitch 2 at time pitch 0.5 gives 1.
        const double step = double(source.Pitch()) * (source.FollowTimeScale() ? TimePitch() : 1.0f);
        double cursor = source.cursor + step * frames;
        if (cursor >= n) {
            if (loop)
                cursor = std::fmod(cursor, double(n));
            else
                ended = true;
        }
        source.cursor = cursor;
        // Capped at the clip's length, which the cursor may overshoot by part of a step.
        source.time.store(float(std::min(cursor, double(n)) / kAudioSampleRate), std::memory_order_relaxed);
    } else {
        const float* samples = clip->Samples().data();
        const int n = clip->SampleCount();
        const double step = double(source.Pitch()) * (source.FollowTimeScale() ? TimePitch() : 1.0f);
        double cursor = source.cursor;
        float gain = source.lastGain;
        // The gain moves before it is used, so the last frame reaches the target: 0 to 1 over 4
        // frames plays 0.25, 0.5, 0.75, 1.
        const float glide = (target - gain) / float(frames);
        for (int f = 0; f < frames; ++f) {
            if (cursor >= n) {
                if (!loop) {
                    ended = true;
                    break;
                }
                // The remainder keeps the fraction and copes with a step longer than the clip:
                // 250.5 in a clip of 100 becomes 50.5.
                cursor = std::fmod(cursor, double(n));
            }
            int i = int(cursor);
            float frac = float(cursor - i);
            // The neighbour to blend with: a loop's last sample leads into its first, a one-shot's
            // into silence. Cursor 2.25 between 0.4 and 0.8 gives 0.5.
            float next = i + 1 < n ? samples[i + 1] : (loop ? samples[0] : 0.0f);
            float v = samples[i] + (next - samples[i]) * frac;
            gain += glide;
            out[2 * f] += v * gain;
            out[2 * f + 1] += v * gain;
            cursor += step;
        }
        // Ends a clip used up exactly by this buffer now, not one pass later.
        if (!loop && cursor >= n) ended = true;
        source.cursor = cursor;
        source.time.store(float(std::min(cursor, double(n)) / kAudioSampleRate), std::memory_order_relaxed);
    }
    source.lastGain = target;
    // Only this play ends: a Play from the game thread since the load keeps the source playing.
    if (ended) source.state.compare_exchange_strong(state, state & ~1u);
}

}  // namespace eng
