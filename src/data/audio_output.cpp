/*
 * Decides whether sound runs at all and keeps an SDL stream filled with mixed stereo floats.
 * topUpAudioStream measures what is still queued and has pushMixedAudio mix only the shortfall, so
 * a newly started sound is heard after the audio already queued.
 */
#include "data/audio_output.h"

#include <algorithm>

#include <SDL3/SDL_audio.h>

#include "base/log.h"
#include "platform/env.h"

namespace halvren::data {

bool soundWanted(const SoundSwitchInputs& inputs) {
    return !platform::hasEnv("HALVREN_MUTE") && !inputs.muteOption && inputs.frames == 0 && !inputs.input &&
           !inputs.shot;
}

// Only ever sets the flags: a category muted earlier stays muted.
void applyNoSfx(Mixer& mixer, const SoundSwitchInputs& inputs) {
    if (platform::hasEnv("HALVREN_NO_SFX") || inputs.noSfxOption) {
        mixer.categoryMuted[static_cast<int>(SoundCategory::sfx)] = true;
        mixer.categoryMuted[static_cast<int>(SoundCategory::voice)] = true;
    }
}

void playUiClick(const AudioOutput& audio, std::string_view name) {
    if (!audio.soundOn || audio.cache == nullptr || audio.mixer == nullptr) return;
    const Sound* sound = audio.cache->getSound(SoundArchive::effects, name, ".wav");
    if (sound == nullptr) return;
    // Out of memory only loses the click.
    (void)startSound(*audio.mixer, SoundCategory::sfx, *sound, 1.0f, 0.0f, false);
}

bool pushMixedAudio(Mixer& mixer, SDL_AudioStream* stream, std::uint64_t frames) {
    float block[2 * mixChunkFrames];
    while (frames > 0) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, mixChunkFrames));
        mixAudio(mixer, block, 2u * chunk);
        // SDL copies the samples, so `block` can be reused at once. Chunks queued before a failure
        // stay queued.
        if (!SDL_PutAudioStreamData(stream, block, static_cast<int>(2u * chunk * sizeof(float)))) {
            logSdlError();
            return false;
        }
        frames -= chunk;
    }
    return true;
}

bool topUpAudioStream(Mixer& mixer, SDL_AudioStream* stream, double frameMilliseconds) {
    // Two frames' worth of sound, but at least 60 ms: a 16 ms frame gives 60 ms or 2646 sample
    // frames, a 50 ms one 100 ms or 4410.
    const double windowMs = std::max(60.0, 2.0 * frameMilliseconds);
    const auto target = static_cast<std::uint64_t>(44100.0 * windowMs / 1000.0);
    const int queuedBytes = SDL_GetAudioStreamQueued(stream);
    if (queuedBytes < 0) {
        logSdlError();
        return false;
    }
    // A sample frame is two floats, so 8000 queued bytes are 1000 frames.
    const std::uint64_t queuedFrames = static_cast<std::uint64_t>(queuedBytes) / (2 * sizeof(float));
    if (queuedFrames >= target) return true;
    return pushMixedAudio(mixer, stream, target - queuedFrames);
}

}  // namespace halvren::data
