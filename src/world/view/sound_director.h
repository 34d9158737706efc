#pragma once

// Once a frame, what the level asked for during its ticks becomes sounds:
// effects placed by their position, the objects' loops, voice lines and
// the level's music with its battle variants.

#include <string_view>

#include "base/result.h"
#include "data/sound/audio_output.h"
#include "world/state/view/level_view.h"
#include "world/state/view/screen_state.h"
#include "world/state/world.h"

namespace halvren::world {

// At most this many effects play at once.
inline constexpr std::size_t kMaxEffects = 16;

struct SoundPlacement {
    float gain = 1.0f;
    float pan = 0.0f;
};
// A sound at (x, y) heard from the centre of the view scrolled to (scrollX, scrollY).
SoundPlacement placeSound(const data::SoundTunables& tunables, float x, float y, float scrollX, float scrollY);
// A placed sound this quiet is not started.
inline bool audible(const SoundPlacement& placement) { return placement.gain > 0.1f; }

// Reads and clears the World's requests; runs only while the sound is
// active. OutOfMemory from starting a sound or keeping an emitter.
Status updateAudio(state::LevelSound& sound, state::World& world, float scrollX, float scrollY);

// The menus' click and a screen's pending sound; none without sound or a
// screen state.
void playPendingUiSounds(const data::AudioOutput& audio, state::ScreenState* screens);

// Stops what the level plays and clears its names, ids, flags and emitters;
// `active` is left as it is.
void resetLevelSound(state::LevelSound& sound);

// A video takes over: the level's sound is stopped, cleared and inactive,
// and the World's music requests are dropped.
void interruptLevelSound(state::LevelSound& sound, state::World* world);
// After the video: a configured but inactive level sound is set up again,
// with the level's music when the video asked for it.
void resumeLevelSound(state::LevelSound& sound, state::World& world, bool restartMusic);

}  // namespace halvren::world
