#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "support/level_fixtures.h"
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

// A block between the model-space corners `low` and `high` (y is up), all
// six faces textured with the sample's texture.
ModelSpec sampleBlockModel(std::string name, std::array<float, 3> low, std::array<float, 3> high);
// A box 2 model units wide and 2 deep, `height` tall, standing on its base.
ModelSpec sampleBoxModel(std::string name, float height = 3.0f);

// A model's mesh, one still "idle" clip and its one frame (of the model's
// bones) as entries of common/other.dat, where the sample's model source finds them.
std::vector<SampleArchiveEntry> sampleModelEntries(const ModelSpec& model);

}  // namespace halvren::testing
