#pragma once

// The audio record: mixer, sound cache and the sound tunables.

#include <memory>
#include <string>
#include <string_view>

#include "data/sound/mixer.h"
#include "data/sound/sound_cache.h"

namespace halvren::data {

// Sound director settings from the start tunables.
struct SoundTunables {
    float volumeStart = 320.0f;
    float volumeFalloff = 0.004f;
    float panStart = 320.0f;
    float panFactor = 0.0008f;
    bool dialogSoundControl = true;
};

// The run's sound: the mixer, the sound cache and what plays.
struct Audio {
    // Set when the sound cache exists, with or without a device stream.
    bool on = false;
    bool muteSfxAndVoice = false;  // --no-sfx or HALVREN_NO_SFX, for the mixer
    Mixer mixer;
    std::unique_ptr<SoundCache> cache;  // none without the sound archives
    std::string currentMusic;
    SoundTunables tunables;
};

// What the program plays its own sounds through: the mixer, the sound cache
// (absent when the sound archives could not be opened) and whether sound is
// on at all.
struct AudioOutput {
    bool soundOn = false;
    SoundCache* cache = nullptr;
    Mixer* mixer = nullptr;
};

inline AudioOutput outputOf(Audio& audio) { return AudioOutput{audio.on, audio.cache.get(), &audio.mixer}; }

// Mutes sound effects and voices (music stays): --no-sfx or HALVREN_NO_SFX.
void applyNoSfx(Mixer& mixer, bool muted);

// Plays a menu or console click at once: "<name>.wav" from the effects
// archive, sfx category, full level, centred, once.
void playUiClick(const AudioOutput& audio, std::string_view name);

}  // namespace halvren::data
