#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/sample_level.h"

// A small game folder laid out like Vardun's: the common archives (classes,
// heroes, fonts, textures, UI sprites, texts) and one level, every file made
// by the fixture writers.
namespace halvren::testing {

// The level of the sample game.
inline constexpr std::string_view kSampleLevel = "sample";

// What the sample's pictures hold, for tests that look at them.
struct SampleGamePictures {
    // sample/sprite.dat: a 640 × 480 background in four solid quadrants,
    // red (top left), green (top right), blue (bottom left), white.
    std::string backgroundEntry;
    // sample/sprite.dat: a three-frame run-length sprite.
    std::string spriteEntry;
    // common/other.dat: a 64 × 64 argb8888 texture with its mip chain.
    std::string textureEntry;
};
SampleGamePictures sampleGamePictures();

// Every entry of every archive of the sample game; writeSampleArchives groups
// them by archive.
std::vector<SampleArchiveEntry> sampleGameEntries();

// Writes the sample game into `folder` (its `dat` folder and archives).
void writeSampleGame(const std::string& folder);

}  // namespace halvren::testing
