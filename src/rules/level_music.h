#pragma once

// A level's music by the DistrictMusic rows, and the file name of a track.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace halvren::rules {

// The tracks a level may play: the level's own name first, then the track
// of the first DistrictMusic row that matches the level when that track is
// not empty. Two or more: the level has music of its own.
struct LevelMusic {
    std::array<std::string_view, 2> names{};
    std::size_t count = 0;
};

// A row with a level name matches that name ASCII case-insensitively; a row
// without one matches a level whose name holds its prefix, byte for byte; a
// row with neither matches nothing. The texts live as long as the rows.
LevelMusic musicForLevel(std::string_view levelName);

inline constexpr std::size_t kMusicFileNameRoom = 112;

// "<name>.mp3"; NoSpaceLeft beyond 112 bytes.
Result<std::string> musicFileName(std::string_view name);

}  // namespace halvren::rules
