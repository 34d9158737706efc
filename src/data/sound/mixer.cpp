#include "data/sound/mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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

// One output frame exactly as the mixing rule reads: wrap or end, then the
// interpolated frame. False when a non-looping sound has ended.
template <int Channels>
bool mixFrame(const PlayingSound& playing, const std::int16_t* samples, std::uint64_t n, double& position,
              float leftGain, float rightGain, float* out) {
    const double length = static_cast<double>(n);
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
        out[0] += s * leftGain;
        out[1] += s * rightGain;
    } else {
        float l0 = samples[2 * i0];
        float l1 = samples[2 * i1];
        float r0 = samples[2 * i0 + 1];
        float r1 = samples[2 * i1 + 1];
        out[0] += (l0 + (l1 - l0) * frac) * leftGain;
        out[1] += (r0 + (r1 - r0) * frac) * rightGain;
    }
    return true;
}

// Positions in fixed point: when the step and the position are multiples of
// 2^-bits and every position stays below 2^(52 - bits), each double sum of the
// rule is exact, so p + j × step in integers gives the same positions, the
// same indices and the same fractions without a chain of double additions.
struct FixedPoint {
    int bits = 0;
    std::int64_t step = 0;
    bool usable = false;
};

FixedPoint fixedPointOf(double step, std::uint64_t n) {
    FixedPoint fixed;
    if (n >= (std::uint64_t{1} << 40) || !(step >= 0) || step > 65536.0) return fixed;
    fixed.bits = 52 - static_cast<int>(std::bit_width(n + 1)) - 1;
    const double scaled = std::ldexp(step, fixed.bits);
    if (scaled != std::trunc(scaled) || scaled >= 0x1p51) return fixed;
    fixed.step = static_cast<std::int64_t>(scaled);
    fixed.usable = true;
    return fixed;
}

// Frames mixed per pass through the scratch rows.
constexpr std::size_t runFrames = 256;

// Interpolates `Count` gathered frames and adds them to the output.
template <int Channels, std::size_t Count>
inline void addFrames(const float* a0, const float* a1, const float* b0, const float* b1, const float* frac,
                      float leftGain, float rightGain, float* out) {
    for (std::size_t j = 0; j < Count; ++j) {
        if constexpr (Channels == 1) {
            const float s = a0[j] + (a1[j] - a0[j]) * frac[j];
            out[2 * j] += s * leftGain;
            out[2 * j + 1] += s * rightGain;
        } else {
            out[2 * j] += (a0[j] + (a1[j] - a0[j]) * frac[j]) * leftGain;
            out[2 * j + 1] += (b0[j] + (b1[j] - b0[j]) * frac[j]) * rightGain;
        }
    }
}

// `count` frames whose positions p + j × step (fixed point) all lie in
// [0, n − 1), so that frame i0 + 1 exists and nothing wraps: the samples are
// gathered first, then interpolated and added in loops without branches that
// the compiler vectorises. The float operations are those of mixFrame.
template <int Channels>
void mixRun(const std::int16_t* samples, std::int64_t p, const FixedPoint& fixed, float leftGain, float rightGain,
            float* out, std::size_t count) {
    float a0[runFrames], a1[runFrames], b0[runFrames], b1[runFrames], frac[runFrames];
    const std::int64_t mask = (std::int64_t{1} << fixed.bits) - 1;
    const double unit = std::ldexp(1.0, -fixed.bits);
    for (std::size_t j = 0; j < count; ++j, p += fixed.step) {
        const auto i0 = static_cast<std::size_t>(p >> fixed.bits);
        frac[j] = static_cast<float>(static_cast<double>(p & mask) * unit);
        if constexpr (Channels == 1) {
            a0[j] = samples[i0];
            a1[j] = samples[i0 + 1];
        } else {
            a0[j] = samples[2 * i0];
            a1[j] = samples[2 * i0 + 2];
            b0[j] = samples[2 * i0 + 1];
            b1[j] = samples[2 * i0 + 3];
        }
    }
    // Groups of four frames with a fixed inner count, which GCC vectorises at
    // -O2 too; the rest frame by frame.
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) addFrames<Channels, 4>(a0 + j, a1 + j, b0 + j, b1 + j, frac + j, leftGain, rightGain, out + 2 * j);
    for (; j < count; ++j) addFrames<Channels, 1>(a0 + j, a1 + j, b0 + j, b1 + j, frac + j, leftGain, rightGain, out + 2 * j);
}

// Four output floats (two stereo frames) in one register; GCC and Clang
// both take this vector extension on every target.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// The source rates of 1, 1/2 and 1/4 of the output rate (44,100, 22,050 and
// 11,025 Hz) from a whole position: the fractions repeat t / K, so each source
// frame gives K output frames with no gather and no index arithmetic. Every
// lane does the float operations of mixFrame in its order; a fraction of 0 is
// left out, since a0 + (a1 − a0) × 0 is a0 to the bit.
template <int Channels, int K>
void mixWholeSteps(const std::int16_t* source, std::size_t count, float leftGain, float rightGain, float* out) {
    const Float4 gains{leftGain, rightGain, leftGain, rightGain};
    const std::int16_t* p = source;
    if constexpr (K == 1) {
        // Two source frames a pass; count is even.
        for (std::size_t c = 0; c < count; c += 2, p += 2 * Channels, out += 4) {
            const float l0 = p[0], l1 = p[Channels];
            const float r0 = p[Channels - 1], r1 = p[2 * Channels - 1];
            store4(out, load4(out) + Float4{l0, r0, l1, r1} * gains);
        }
    } else {
        constexpr float q = 1.0f / static_cast<float>(K);
        float l0 = p[0], r0 = p[Channels - 1];
        for (std::size_t c = 0; c < count; ++c, p += Channels) {
            const float l1 = p[Channels], r1 = p[2 * Channels - 1];
            const Float4 a{l0, r0, l0, r0};
            const float dl = l1 - l0, dr = r1 - r0;
            const Float4 d{dl, dr, dl, dr};
            store4(out, load4(out) + (a + d * Float4{0.0f, 0.0f, q, q}) * gains);
            out += 4;
            if constexpr (K == 4) {
                store4(out, load4(out) + (a + d * Float4{2 * q, 2 * q, 3 * q, 3 * q}) * gains);
                out += 4;
            }
            l0 = l1;
            r0 = r1;
        }
    }
}

// K of a step 1 / K that mixWholeSteps takes, else 0.
int wholeStepDivisor(double step) {
    if (step == 1.0) return 1;
    if (step == 0.5) return 2;
    if (step == 0.25) return 4;
    return 0;
}

// Mixes from a whole position while frame i0 + 1 exists; the frames mixed.
template <int Channels>
std::size_t mixFromWholePosition(const std::int16_t* samples, std::uint64_t n, int divisor, double& position,
                                 float leftGain, float rightGain, float* out, std::size_t frames) {
    if (!(position >= 0) || position != std::trunc(position) || !(position < static_cast<double>(n))) return 0;
    const auto first = static_cast<std::uint64_t>(position);
    const auto k = static_cast<std::size_t>(divisor);
    const std::uint64_t bySound = n - 1 - first;
    const std::size_t byBlock = frames / k;
    std::size_t count = bySound < byBlock ? static_cast<std::size_t>(bySound) : byBlock;
    if (divisor == 1) count &= ~std::size_t{1};
    if (count == 0) return 0;
    const std::int16_t* source = samples + Channels * first;
    switch (divisor) {
        case 1: mixWholeSteps<Channels, 1>(source, count, leftGain, rightGain, out); break;
        case 2: mixWholeSteps<Channels, 2>(source, count, leftGain, rightGain, out); break;
        default: mixWholeSteps<Channels, 4>(source, count, leftGain, rightGain, out); break;
    }
    position += static_cast<double>(count);
    return count * k;
}

// Mixes one sound into the block; false when it ended and must be removed.
template <int Channels>
bool mixOne(PlayingSound& playing, std::uint64_t n, double step, float leftGain, float rightGain, float* out,
            std::size_t frames) {
    const std::int16_t* samples = playing.sound->samples.data();
    const FixedPoint fixed = fixedPointOf(step, n);
    const int divisor = n < (std::uint64_t{1} << 50) ? wholeStepDivisor(step) : 0;
    double position = playing.position;
    std::size_t frame = 0;
    while (frame < frames) {
        if (divisor != 0) {
            const std::size_t mixed = mixFromWholePosition<Channels>(samples, n, divisor, position, leftGain,
                                                                     rightGain, out + 2 * frame, frames - frame);
            if (mixed != 0) {
                frame += mixed;
                continue;
            }
            // Frame by frame up to the next whole position.
            const double scaled = position * divisor;
            if (position >= 0 && position != std::trunc(position) && scaled == std::trunc(scaled)) {
                if (!mixFrame<Channels>(playing, samples, n, position, leftGain, rightGain, out + 2 * frame)) {
                    return false;
                }
                position += step;
                ++frame;
                continue;
            }
        }
        if (fixed.usable && position >= 0) {
            const double scaled = std::ldexp(position, fixed.bits);
            const auto limit = static_cast<std::int64_t>(n - 1) << fixed.bits;
            if (scaled == std::trunc(scaled) && scaled < static_cast<double>(limit)) {
                const auto p = static_cast<std::int64_t>(scaled);
                // Frames j with p + j × step < limit.
                std::size_t count = frames - frame;
                if (fixed.step > 0) {
                    const auto fit = static_cast<std::uint64_t>((limit - p + fixed.step - 1) / fixed.step);
                    if (fit < count) count = static_cast<std::size_t>(fit);
                }
                if (count > runFrames) count = runFrames;
                mixRun<Channels>(samples, p, fixed, leftGain, rightGain, out + 2 * frame, count);
                position = std::ldexp(static_cast<double>(p + static_cast<std::int64_t>(count) * fixed.step),
                                      -fixed.bits);
                frame += count;
                continue;
            }
        }
        if (!mixFrame<Channels>(playing, samples, n, position, leftGain, rightGain, out + 2 * frame)) return false;
        position += step;
        ++frame;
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
    // Kept: the mixer never throws, and a sound that finds no room is simply
    // not started; its callers go on without it.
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
