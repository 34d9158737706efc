#pragma once

// Area outlines of a level: finding one by name and testing points against it.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "data/level/level_geometry.h"

namespace halvren::world {

// Whether the background point lies inside the outline: an even-odd count of
// crossings over integer coordinates (each truncated toward zero, NaN and
// magnitudes of 2^63 or more read 0). Left and bottom sides of an upright
// rectangle are inside, top and right sides outside.
bool pointInPolygon(std::span<const std::array<float, 3>> points, float x, float y);

// The first outline of that name, ASCII case-insensitively (an empty name
// finds the first outline without a name); null when there is none.
const data::LevelArea* findAreaOutline(const std::vector<data::LevelArea>& areas, std::string_view name);

}  // namespace halvren::world
