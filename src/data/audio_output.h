#pragma once

#include <string_view>

#include "data/mixer.h"
#include "data/sound_cache.h"

namespace halvren::data {

// What the program plays its own sounds through: the mixer, the sound cache
// (absent when the sound archives could not be opened) and whether sound is
// on at all.
struct AudioOutput {
    bool soundOn = false;
    SoundCache* cache = nullptr;
    Mixer* mixer = nullptr;
};

// Mutes sound effects and voices (music stays): --no-sfx or HALVREN_NO_SFX.
void applyNoSfx(Mixer& mixer, bool muted);

// Plays a menu or console click at once: "<name>.wav" from the effects
// archive, sfx category, full level, centred, once.
void playUiClick(const AudioOutput& audio, std::string_view name);

}  // namespace halvren::data
