/*
 * Turns background coordinates into walk-grid cells and looks for a walkable cell near a given
 * one, with isWalkableCell as the bounds and flag test for the cell and its neighbours.
 */
#include "world/tick/walk_cells.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvren::world {

std::int64_t saturatingInt(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact in a double; anything at or past it saturates.
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::int64_t floorCell(float coordinate) {
    // Floor, not truncation, keeps small negative coordinates out of cell 0: -4 gives floor(-0.5)
    // = -1. A NaN passes through the clamp and becomes 0.
    return saturatingInt(std::clamp(std::floor(coordinate * 0.125f), -1e9f, 1e9f));
}

bool isWalkableCell(const data::WalkMap& grid, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= grid.width || y >= grid.height) return false;
    const auto index = static_cast<std::size_t>(y) * grid.width + static_cast<std::size_t>(x);
    // The cell array's own size is tested too, so a grid holding fewer cells than width * height
    // answers false instead of reading past the end.
    return index < grid.cells.size() && (grid.cells[index].flags & 1u) != 0;
}

std::optional<WalkCellPos> nearestWalkableCell(const data::WalkMap& grid, WalkCellPos cell) {
    if (isWalkableCell(grid, cell.x, cell.y)) return cell;
    std::optional<WalkCellPos> best;
    std::int64_t bestDistance = 0;
    for (std::int64_t dy = -2; dy <= 2; ++dy)
        for (std::int64_t dx = -2; dx <= 2; ++dx) {
            const std::int64_t x = cell.x + dx, y = cell.y + dy;
            if (!isWalkableCell(grid, x, y)) continue;
            const std::int64_t distance = dx * dx + dy * dy;
            // Only a strictly nearer cell replaces, so the first of equals stays.
            if (best && distance >= bestDistance) continue;
            best = WalkCellPos{x, y};
            bestDistance = distance;
        }
    return best;
}

}  // namespace halvren::world
