#pragma once

// Level data read from file headers and the common data candidates.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/level/data_source.h"

// The parts of Vardun's level data slots that work on bytes and names alone.
namespace halvren::data {

// The frame count of a sprite from its first 12 bytes: the "spr1" count at
// offset 8, capped at 2^31 - 1; 0 for anything else.
std::uint32_t spriteFrameCountFromHeader(std::string_view header);

// The width and height of a bkg1 background from its first 20 bytes; not
// found when fewer were read.
BackgroundSize backgroundSizeFromHeader(std::string_view header);

// The names of common/other.dat's "gamestart\" entries, without that folder;
// the folder's own entry "gamestart\" is not listed.
std::vector<std::string> gamestartNamesOf(const std::vector<std::string_view>& entryNames);

// The common/other.dat names readDataFile tries, in order; a candidate too
// long for a 112-byte buffer ends the list.
std::vector<std::string> commonDataFileCandidates(std::string_view fileName);

}  // namespace halvren::data
