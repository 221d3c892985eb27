/*
 * Holds the game thread's side of a voice: settings go into atomics within their ranges, and Play
 * and Stop edit one packed state word that the mixer also changes.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace eng {

void AudioSource::SetVolume(float v) {
    volume.store(std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f), std::memory_order_relaxed);
}

void AudioSource::SetPitch(float p) {
    pitch.store(std::isnan(p) ? 1.0f : std::clamp(p, kMinPitch, kMaxPitch), std::memory_order_relaxed);
}

void AudioSource::Play() {
    time.store(0, std::memory_order_relaxed);
    std::uint32_t s = state.load();
    // Retried when the mixer changes the word in between. State 5 (play 2, playing) becomes 7
    // (play 3, playing).
    while (!state.compare_exchange_weak(s, ((s >> 1) + 1) << 1 | 1)) {
    }
}

void AudioSource::Stop() {
    std::uint32_t s = state.load();
    // Keeps the count, so 7 becomes 6 and the mixer sees no new play.
    while (!state.compare_exchange_weak(s, s & ~1u)) {
    }
}

void AudioSource::Apply(const AudioSourceSettings& settings, const AudioClip* resolvedClip) {
    SetClip(resolvedClip);
    SetVolume(settings.volume);
    SetPitch(settings.pitch);
    SetLoop(settings.loop);
    playOnStart = settings.playOnStart;
    SetBus(settings.bus);
    SetFollowTimeScale(settings.followTimeScale);
}

}  // namespace eng
