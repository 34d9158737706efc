#pragma once

// The software mixer: playing sounds mixed into the float stereo stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "data/sound/sound.h"

namespace halvren::data {

// One sound the mixer plays. The sound is not owned: it lives in the sound
// cache or, for a video, in the video player.
struct PlayingSound {
    const Sound* sound = nullptr;
    double position = 0.0;  // source frames, fractional
    std::uint32_t id = 0;
    float gain = 1.0f;
    float pan = 0.0f;  // -1 left, 0 centre, +1 right
    bool loop = false;
    SoundCategory category = SoundCategory::sfx;
};

// The software mixer: interleaved float stereo at 44,100 Hz.
struct Mixer {
    Mixer();

    std::vector<PlayingSound> playing;  // order not kept: removal moves the last entry in
    std::uint32_t outputRate = 44100;
    std::uint32_t nextId = 1;
    float masterVolume = 1.0f;
    std::array<float, soundCategoryCount> categoryVolume{1.0f, 1.0f, 1.0f};
    std::array<bool, soundCategoryCount> categoryMuted{false, false, false};
};

// Starts a sound at position 0 and answers its running id. A voice line
// first stops every other voice line. OutOfMemory leaves the list as it was.
Result<std::uint32_t> startSound(Mixer& mixer, SoundCategory category, const Sound& sound, float gain, float pan,
                                 bool loop);

// The playing entry of an id, or null once it has ended or been stopped.
PlayingSound* findPlayingSound(Mixer& mixer, std::uint32_t id);
// Removes the entry of an id; an id that is no longer playing is ignored.
void stopSound(Mixer& mixer, std::uint32_t id);
void stopCategory(Mixer& mixer, SoundCategory category);
std::size_t countPlaying(const Mixer& mixer, SoundCategory category);

// Fills out[0 .. sampleCount) with interleaved left/right samples in [-1, 1]
// (sampleCount is twice the stereo frames) and advances every playing sound.
// Never allocates.
void mixAudio(Mixer& mixer, float* out, std::size_t sampleCount);

}  // namespace halvren::data
