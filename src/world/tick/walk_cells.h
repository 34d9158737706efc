#pragma once

// Walk-grid cells near a point: the walkable cell an actor can start from.

#include <cstdint>
#include <optional>

#include "data/level/level_geometry.h"

namespace halvren::world {

struct WalkCellPos {
    std::int64_t x = 0, y = 0;
    bool operator==(const WalkCellPos&) const = default;
};

// Every float-to-integer of a point or a cell: truncated toward zero,
// saturated at the 64-bit range; NaN is 0.
std::int64_t saturatingInt(double value);
// The cell under a background coordinate: floor(c / 8), clamped to ±1e9.
std::int64_t floorCell(float coordinate);

// Whether the cell lies in the grid and is walkable.
bool isWalkableCell(const data::WalkMap& grid, std::int64_t x, std::int64_t y);

// The cell itself when walkable; else the walkable cell of the 5 x 5 window
// around it nearest by squared distance, the first in row-major order among
// equals; none when the window has none.
std::optional<WalkCellPos> nearestWalkableCell(const data::WalkMap& grid, WalkCellPos cell);

}  // namespace halvren::world
