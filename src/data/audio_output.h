#pragma once

#include <cstdint>
#include <string_view>

#include "data/mixer.h"
#include "data/sound_cache.h"

struct SDL_AudioStream;

namespace halvren::data {

// What the program plays its own sounds through: the mixer, the sound cache
// (absent when the sound archives could not be opened) and whether sound is
// on at all.
struct AudioOutput {
    bool soundOn = false;
    SoundCache* cache = nullptr;
    Mixer* mixer = nullptr;
};

// The sound switches of the command line and the environment
// (HALVREN_MUTE, HALVREN_NO_SFX count when present, whatever their value).
struct SoundSwitchInputs {
    bool muteOption = false;   // --mute
    bool noSfxOption = false;  // --no-sfx
    bool shot = false;         // --shot given
    bool input = false;        // --input given
    std::uint32_t frames = 0;  // --frames
};
// Whether the audio device should be opened at all.
bool soundWanted(const SoundSwitchInputs& inputs);
// Mutes sound effects and voices (music stays) when asked to.
void applyNoSfx(Mixer& mixer, const SoundSwitchInputs& inputs);

// Plays a menu or console click at once: "<name>.wav" from the effects
// archive, sfx category, full level, centred, once.
void playUiClick(const AudioOutput& audio, std::string_view name);

// Largest block mixed in one go when feeding the device.
constexpr std::uint32_t mixChunkFrames = 1024;

// Mixes `frames` stereo frames in chunks and puts them into the stream.
// False when SDL refuses the data (logged).
bool pushMixedAudio(Mixer& mixer, SDL_AudioStream* stream, std::uint64_t frames);

// Keeps 44,100 × max(60 ms, 2 × frame time) / 1000 frames queued.
bool topUpAudioStream(Mixer& mixer, SDL_AudioStream* stream, double frameMilliseconds);

}  // namespace halvren::data
