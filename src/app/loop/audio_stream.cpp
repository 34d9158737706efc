/*
 * Decides whether sound plays, opens the playback stream and keeps it fed with mixed audio. The
 * mixer is pulled rather than called back: each top-up measures what the stream still holds and
 * mixes just the shortfall. The dump takes its samples from the same mixing call, but into a
 * growing vector instead of a device.
 */
#include "app/loop/audio_stream.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>

#include "data/sound/mixer.h"
#include "base/log.h"

namespace halvren::app {

namespace {

constexpr std::uint32_t sampleRate = 44100;
constexpr std::uint32_t chunkFrames = 1024;
constexpr std::size_t dumpFramesPerLoop = 1470;

}  // namespace

bool soundWanted(const config::CommandLineOptions& options, bool muteVariablePresent) {
    return !muteVariablePresent && !options.mute && options.frames == 0 && options.inputScript.empty() &&
           options.shotPath.empty();
}

bool sfxAndVoiceMuted(const config::CommandLineOptions& options, bool noSfxVariablePresent) {
    return noSfxVariablePresent || options.noSfx;
}

Result<SDL_AudioStream*> openAudioStream() {
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        logAudioWarning(SDL_GetError());
        return Error::SdlInit;
    }
    const SDL_AudioSpec spec{SDL_AUDIO_F32LE, 2, static_cast<int>(sampleRate)};
    SDL_AudioStream* stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    if (!stream) {
        logAudioWarning(SDL_GetError());
        return Error::Sdl;
    }
    // A stream opened together with its device starts paused, so without this call queued audio
    // would stay silent.
    SDL_ResumeAudioStreamDevice(stream);
    return stream;
}

std::uint32_t audioTopUpTarget(std::uint32_t pace) {
    // Pace 0 would divide by zero, so it falls to the 60 ms floor. Pace 30 gives 2 × 33 = 66 ms,
    // or 2,910 frames; pace 60 gives 32 ms, so the floor applies: 2,646 frames.
    const std::uint64_t frameMs = pace == 0 ? 0 : 2 * (1000 / pace);
    return static_cast<std::uint32_t>(std::uint64_t{sampleRate} * std::max<std::uint64_t>(60, frameMs) / 1000);
}

void topUpAudio(data::Mixer& mixer, SDL_AudioStream* stream, std::uint32_t pace) {
    const std::int64_t target = audioTopUpTarget(pace);
    std::array<float, 2 * chunkFrames> buffer;
    for (;;) {
        const int queued = SDL_GetAudioStreamQueued(stream);
        if (queued < 0) return;
        // The queue is counted in bytes, and a stereo frame of two 4-byte floats takes 8. From an
        // empty queue, a target of 2,646 is met in chunks of 1,024, 1,024 and 598.
        const std::int64_t missing = target - queued / 8;
        if (missing <= 0) return;
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(missing, chunkFrames));
        data::mixAudio(mixer, buffer.data(), 2 * n);
        if (!SDL_PutAudioStreamData(stream, buffer.data(), static_cast<int>(8 * n))) return;
    }
}

Status appendMixDump(data::Mixer& mixer, std::vector<float>& samples) {
    // The old size marks where the new samples begin; the pointer is taken after the resize, which
    // may move the storage.
    const std::size_t old = samples.size();
    samples.resize(old + 2 * dumpFramesPerLoop);
    data::mixAudio(mixer, samples.data() + old, 2 * dumpFramesPerLoop);
    return {};
}

}  // namespace halvren::app
