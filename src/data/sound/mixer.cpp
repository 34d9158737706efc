#include "data/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace halvren::data {
namespace {

void removeAt(Mixer& mixer, std::size_t index) {
    mixer.playing[index] = mixer.playing.back();
    mixer.playing.pop_back();
}

float sideGain(float a, float towardSide) {
    // A NaN pan counts as centred; a side only loses level as the pan moves away.
    float factor = std::isnan(towardSide) ? 1.0f : std::min(1.0f, towardSide);
    return a * factor;
}

// Mixes one sound into the block; false when it ended and must be removed.
template <int Channels>
bool mixOne(PlayingSound& playing, std::uint64_t n, double step, float leftGain, float rightGain, float* out,
            std::size_t frames) {
    const std::int16_t* samples = playing.sound->samples.data();
    const double length = static_cast<double>(n);
    double position = playing.position;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if (!(position < length)) {
            if (!playing.loop) return false;
            position = std::fmod(position, length);
            if (position < 0) position = std::fmod(position + length, length);
        } else if (position < 0) {
            if (!playing.loop) return false;
            position = std::fmod(std::fmod(position, length) + length, length);
        }
        std::uint64_t i0 = static_cast<std::uint64_t>(position);
        double f = position - static_cast<double>(i0);
        std::uint64_t i1 = i0 + 1;
        if (i1 >= n) i1 = playing.loop ? 0 : i0;
        const float frac = static_cast<float>(f);
        if constexpr (Channels == 1) {
            float s0 = samples[i0];
            float s1 = samples[i1];
            float s = s0 + (s1 - s0) * frac;
            out[2 * frame] += s * leftGain;
            out[2 * frame + 1] += s * rightGain;
        } else {
            float l0 = samples[2 * i0];
            float l1 = samples[2 * i1];
            float r0 = samples[2 * i0 + 1];
            float r1 = samples[2 * i1 + 1];
            out[2 * frame] += (l0 + (l1 - l0) * frac) * leftGain;
            out[2 * frame + 1] += (r0 + (r1 - r0) * frac) * rightGain;
        }
        position += step;
    }
    playing.position = position;
    return true;
}

}  // namespace

Mixer::Mixer() { playing.reserve(64); }

Result<std::uint32_t> startSound(Mixer& mixer, SoundCategory category, const Sound& sound, float gain, float pan,
                                 bool loop) {
    if (category == SoundCategory::voice) stopCategory(mixer, SoundCategory::voice);
    std::uint32_t id = mixer.nextId;
    try {
        mixer.playing.push_back(PlayingSound{&sound, 0.0, id, gain, pan, loop, category});
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    mixer.nextId = id + 1;
    return id;
}

PlayingSound* findPlayingSound(Mixer& mixer, std::uint32_t id) {
    for (PlayingSound& playing : mixer.playing) {
        if (playing.id == id) return &playing;
    }
    return nullptr;
}

void stopSound(Mixer& mixer, std::uint32_t id) {
    for (std::size_t i = 0; i < mixer.playing.size(); ++i) {
        if (mixer.playing[i].id == id) {
            removeAt(mixer, i);
            return;
        }
    }
}

void stopCategory(Mixer& mixer, SoundCategory category) {
    for (std::size_t i = 0; i < mixer.playing.size();) {
        if (mixer.playing[i].category == category) {
            removeAt(mixer, i);
        } else {
            ++i;
        }
    }
}

std::size_t countPlaying(const Mixer& mixer, SoundCategory category) {
    return static_cast<std::size_t>(std::count_if(mixer.playing.begin(), mixer.playing.end(),
                                                  [&](const PlayingSound& p) { return p.category == category; }));
}

void mixAudio(Mixer& mixer, float* out, std::size_t sampleCount) {
    std::fill(out, out + sampleCount, 0.0f);
    const std::size_t frames = sampleCount / 2;
    for (std::size_t i = 0; i < mixer.playing.size();) {
        PlayingSound& playing = mixer.playing[i];
        const auto category = static_cast<std::size_t>(playing.category);
        const float g = mixer.categoryMuted[category] ? 0.0f : mixer.masterVolume * mixer.categoryVolume[category];
        const Sound& sound = *playing.sound;
        const std::uint64_t n = sound.channels == 0 ? 0 : sound.sampleCount() / sound.channels;
        if (n == 0) {
            removeAt(mixer, i);
            continue;
        }
        const float a = g * playing.gain * (1.0f / 32768.0f);
        const double step = static_cast<double>(sound.sampleRate) / static_cast<double>(mixer.outputRate);
        const float leftGain = sideGain(a, 1.0f - playing.pan);
        const float rightGain = sideGain(a, 1.0f + playing.pan);
        const bool keep = sound.channels == 1 ? mixOne<1>(playing, n, step, leftGain, rightGain, out, frames)
                                              : mixOne<2>(playing, n, step, leftGain, rightGain, out, frames);
        if (keep) {
            ++i;
        } else {
            removeAt(mixer, i);
        }
    }
    for (std::size_t s = 0; s < sampleCount; ++s) out[s] = std::clamp(out[s], -1.0f, 1.0f);
}

}  // namespace halvren::data
