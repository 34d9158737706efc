// mixAudio with 20 playing sounds, in the device's 1024-frame chunks. The
// "x_realtime" counter is output frames per second divided by 44,100.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "data/sound/mixer.h"

namespace {

using halvren::data::Mixer;
using halvren::data::Sound;
using halvren::data::SoundCategory;

// Makes four sine-wave sounds in memory, starts twenty looped or layered uses of them on one
// Mixer, and times mixAudio filling the same output buffer again and again. tone writes one value
// to all channels of a frame, with a peak of 8000 that fits 16 bits. The sounds are complete
// before the first is started and stay unchanged while the mixer runs.
Sound tone(std::uint32_t channels, std::uint32_t rate, double seconds, double frequency) {
    Sound sound;
    sound.channels = channels;
    sound.sampleRate = rate;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    sound.samples.resize(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(8000 * std::sin(6.283185307 * frequency * i / rate));
        for (std::uint32_t c = 0; c < channels; ++c) sound.samples[i * channels + c] = v;
    }
    return sound;
}

void BM_MixAudio20Voices(benchmark::State& state) {
    // The game's mix: mono 22,050 Hz effects, stereo 44,100 Hz music and voice.
    std::vector<Sound> sounds;
    sounds.push_back(tone(2, 44100, 10.0, 220));
    sounds.push_back(tone(1, 22050, 3.0, 440));
    sounds.push_back(tone(1, 11025, 2.0, 330));
    sounds.push_back(tone(2, 22050, 4.0, 550));
    Mixer mixer;
    for (int i = 0; i < 20; ++i) {
        // Each of the four sounds is started five times. The i % 5 below steps from -0.8 to 0.8 by
        // 0.4, and as 4 and 5 share no factor, the twenty starts cover each pairing once.
        const Sound& s = sounds[static_cast<std::size_t>(i) % sounds.size()];
        const auto category = i == 0 ? SoundCategory::music : SoundCategory::sfx;
        (void)startSound(mixer, category, s, 0.05f, static_cast<float>(i % 5) * 0.4f - 0.8f, true);
    }
    const std::size_t frames = static_cast<std::size_t>(state.range(0));
    // Two floats a frame, so 1024 frames need 2048; mixAudio is given this float count, not the
    // frame count.
    std::vector<float> out(frames * 2);
    for (auto _ : state) {
        mixAudio(mixer, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        // Together with DoNotOptimize, makes the compiler treat the buffer as read, so the mixing
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
    const double totalFrames = static_cast<double>(state.iterations()) * static_cast<double>(frames);
    state.counters["frames_per_s"] = benchmark::Counter(totalFrames, benchmark::Counter::kIsRate);
    // kIsRate divides by the elapsed time: 1,024,000 frames mixed in one second give about 23.2.
    state.counters["x_realtime"] = benchmark::Counter(totalFrames / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixAudio20Voices)->Arg(1024)->Arg(1470);

}  // namespace
