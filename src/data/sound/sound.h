#pragma once

// A decoded sound, its archive and its category.

#include <cstdint>
#include <vector>

namespace halvren::data {

// A decoded sound, the form every player of sound takes.
struct Sound {
    std::vector<std::int16_t> samples;  // interleaved when stereo
    std::uint32_t channels = 0;         // 1 or 2
    std::uint32_t sampleRate = 0;       // Hz, never 0

    // frames × channels
    std::uint64_t sampleCount() const { return samples.size(); }
};

// The archive a sound comes from: the low bit of the category its caller passes.
enum class SoundArchive : std::uint8_t { effects = 0, voice = 1 };

enum class SoundCategory : std::uint8_t { sfx = 0, music = 1, voice = 2 };
constexpr int soundCategoryCount = 3;

inline SoundArchive archiveOfCategory(SoundCategory category) {
    return static_cast<SoundArchive>(static_cast<std::uint8_t>(category) & 1u);
}

}  // namespace halvren::data
