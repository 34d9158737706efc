/*
 * Applies the effects mute to a mixer and plays interface clicks, which are dropped silently when
 * sound is unavailable.
 */
#include "data/sound/audio_output.h"

namespace halvren::data {

void applyNoSfx(Mixer& mixer, bool muted) {
    // False changes nothing, so this cannot unmute.
    if (!muted) return;
    mixer.categoryMuted[static_cast<int>(SoundCategory::sfx)] = true;
    mixer.categoryMuted[static_cast<int>(SoundCategory::voice)] = true;
}

void playUiClick(const AudioOutput& audio, std::string_view name) {
    if (!audio.soundOn || audio.cache == nullptr || audio.mixer == nullptr) return;
    // The mixer keeps this pointer, so the sound must stay alive while it plays.
    const Sound* sound = audio.cache->getSound(SoundArchive::effects, name, ".wav");
    if (sound == nullptr) return;
    // Out of memory only loses the click.
    (void)startSound(*audio.mixer, SoundCategory::sfx, *sound, 1.0f, 0.0f, false);
}

}  // namespace halvren::data
