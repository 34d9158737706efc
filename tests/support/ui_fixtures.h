#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/sample_level.h"

// The UI's sprite sets, glyph sheets and fonts as the game's archives hold
// them, with the frame counts the screens use: every frame a flat colour
// (a different one per frame) inside a one-pixel border, so that a golden
// frame shows which frame was drawn where.
namespace halvren::testing {

struct UiSpriteFixture {
    std::string archive;  // "common/sprite.dat" or "common/other.dat"
    std::string entry;
    std::uint16_t frames = 1;
    std::uint16_t width = 8;
    std::uint16_t height = 8;
    // Frame 0's own size where it differs (the keypad's face, the dialogue box).
    std::uint16_t firstWidth = 0;
    std::uint16_t firstHeight = 0;
    // Frames 1 and 2 are the glyph sheet of the digit and HP tables: 128 × 64,
    // a bordered 8 × 8 cell per code 32 to 127 at ((c % 16) × 8, (c / 16) × 8).
    bool glyphSheet = false;
};

// The sets the start-up's UI loading reads, by the built-in names.
const std::vector<UiSpriteFixture>& uiSpriteFixtures();

// The flat colour of frame `frame` of a set (RGB565); the border is its
// complement.
std::uint16_t uiFrameColour(std::uint32_t set, std::uint32_t frame);

// A `spr1` file of `frames` frames of w × h, each flat with a one-pixel
// border, coloured by uiFrameColour(set, k).
std::string uiSpriteSet(std::uint32_t set, std::uint16_t frames, std::uint16_t width, std::uint16_t height);


// Every UI entry of the sample game: the sprite sets, the glyph sheet sets
// and a few icons under "icons\": rat, pistol, hero (a portrait), gun, clip.
std::vector<SampleArchiveEntry> uiArchiveEntries();

}  // namespace halvren::testing
