/*
 * Measures walking on the battle grid in two ways: fillReach gives each tile the budget left on
 * arriving there, and pathDistance the length of a walk that ends touching a target. Both index a
 * square block by its tile of lowest x and y. The fill lets the mover stand on its own tiles,
 * while the path search refuses any occupied tile it newly covers. pathDistance stores its results
 * in a cache that clearDistanceCache must prepare first.
 */
#include "combat/ai/reach.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace halvren::combat::ai {

namespace {

struct Step {
    std::int32_t dx, dy;
    float cost;  // the path search's; the reach fill prices diagonals itself
};
constexpr Step kReachSteps[] = {{-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 0, 0},
                                {1, 0, 0},   {-1, 1, 0}, {0, 1, 0},  {1, 1, 0}};
// Straight steps first, so that the first goal found is one of fewest steps.
constexpr Step kPathSteps[] = {{0, -1, 1.0f},  {1, 0, 1.0f},  {0, 1, 1.0f},  {-1, 0, 1.0f},
                               {-1, -1, 1.5f}, {1, -1, 1.5f}, {1, 1, 1.5f}, {-1, 1, 1.5f}};

// The tiles a block at (nx, ny) covers that the block at (x, y) does not are
// in the grid, unblocked and free (the walker's own index counts as taken).
bool newTilesFree(const GridView& grid, std::int64_t x, std::int64_t y, std::int64_t nx, std::int64_t ny,
                  std::uint32_t n) {
    const std::int64_t size = n;
    for (std::int64_t r = ny; r < ny + size; ++r)
        for (std::int64_t c = nx; c < nx + size; ++c) {
            // Tiles under the block already are skipped: a block of 2 going from (3, 3) to (4, 3)
            // tests just (5, 3) and (5, 4).
            if (r >= y && r < y + size && c >= x && c < x + size) continue;
            if (!grid.open(c, r) || grid.occupants[grid.at(c, r)] != battle::state::kFreeTile) return false;
        }
    return true;
}

}  // namespace

bool GridView::blockFits(std::int64_t x, std::int64_t y, std::uint32_t n, std::uint16_t mover) const {
    // Has to come before the loops, which index the arrays directly. In a grid 10 wide, a block of
    // 2 fits up to x = 8.
    if (x < 0 || y < 0 || x + std::int64_t(n) > std::int64_t(width) || y + std::int64_t(n) > std::int64_t(height))
        return false;
    for (std::int64_t r = y; r < y + std::int64_t(n); ++r)
        for (std::int64_t c = x; c < x + std::int64_t(n); ++c) {
            const std::size_t i = at(c, r);
            if ((blocked[i] & 1u) != 0) return false;
            if (occupants[i] != battle::state::kFreeTile && occupants[i] != mover) return false;
        }
    return true;
}

GridView gridViewOf(const battle::state::BattleGrid& grid) {
    const std::size_t tiles = std::size_t(grid.width) * grid.height;
    // Arrays shorter than the grid give an empty view, not one that reads past their end.
    if (tiles == 0 || grid.flags.size() < tiles || grid.cells.size() < tiles) return {};
    return {grid.flags.data(), grid.cells.data(), grid.width, grid.height};
}

void fillReach(const GridView& grid, std::span<float> reach, std::int32_t x, std::int32_t y, std::uint32_t footprint,
               std::uint16_t mover, float budget, float diagonal) {
    // Runs before the checks, so a refused call leaves no values of an earlier fill.
    std::fill(reach.begin(), reach.end(), -1.0f);
    // The negated comparison also refuses a NaN budget.
    if (!grid.inside(x, y) || !(budget >= 0.0f) || reach.size() < grid.tiles()) return;
    reach[grid.at(x, y)] = budget;
    // Sweeps until a pass improves nothing. With budget 3 and diagonal 1.5, a straight neighbour
    // gets 2, a diagonal one 1.5, and a tile two across and one down 0.5. A negative diagonal
    // would let neighbours keep raising each other.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::int64_t r = 0; r < std::int64_t(grid.height); ++r)
            for (std::int64_t c = 0; c < std::int64_t(grid.width); ++c) {
                const float v = reach[grid.at(c, r)];
                if (!(v >= 0.0f)) continue;
                for (const Step& step : kReachSteps) {
                    const float m = v - (step.dx != 0 && step.dy != 0 ? diagonal : 1.0f);
                    if (!(m >= 0.0f)) continue;
                    const std::int64_t nx = c + step.dx, ny = r + step.dy;
                    if (!grid.inside(nx, ny)) continue;
                    // Only the block's new place is tested, so a diagonal step may pass between
                    // two blocked tiles. Footprint 0 skips the test.
                    if (footprint > 0 && !grid.blockFits(nx, ny, footprint, mover)) continue;
                    float& there = reach[grid.at(nx, ny)];
                    // The margin keeps float rounding from causing further sweeps.
                    if (m > there + 0.0001f) {
                        there = m;
                        changed = true;
                    }
                }
            }
    }
}

void fillReach(std::vector<float>& reach, const battle::state::BattleGrid& grid, std::int32_t x, std::int32_t y,
               std::uint32_t footprint, std::uint16_t mover, float budget, float diagonal) {
    const GridView view = gridViewOf(grid);
    if (reach.size() < view.tiles()) reach.resize(view.tiles());
    fillReach(view, reach, x, y, footprint, mover, budget, diagonal);
}

// Has to be a NaN, since pathDistance knows an unsearched tile by isnan.
float distanceUnknown() { return std::bit_cast<float>(kDistanceUnknownBits); }

// Entries are keyed by start tile alone, so a new target, footprint or occupancy needs a cleared
// cache.
void clearDistanceCache(std::span<float> cache) { std::fill(cache.begin(), cache.end(), distanceUnknown()); }

double pathDistance(const GridView& grid, std::uint32_t footprint, std::span<PathQueueEntry> queue,
                    std::span<std::uint8_t> done, std::span<float> cache, std::int32_t targetX, std::int32_t targetY,
                    std::int32_t startX, std::int32_t startY) {
    if (!grid.inside(startX, startY)) return -1.0;
    const std::size_t tiles = grid.tiles();
    if (cache.size() < tiles || done.size() < tiles || queue.empty()) return -1.0;
    float& cached = cache[grid.at(startX, startY)];
    // A stored -1 returns here too, so an unreachable target is searched once per start tile.
    if (!std::isnan(cached)) return cached;
    std::memset(done.data(), 0, tiles);
    const std::int64_t n = footprint;
    std::size_t head = 0, tail = 0;
    queue[tail++] = {startX, startY, 0.0f};
    while (head < tail) {
        const PathQueueEntry entry = queue[head++];
        const std::size_t here = grid.at(entry.x, entry.y);
        if (done[here] != 0) continue;
        // The target may lie under the block or one tile around it: a block of 2 at (3, 3) accepts
        // x and y from 2 to 5.
        if (targetX >= entry.x - 1LL && targetX <= entry.x + n && targetY >= entry.y - 1LL && targetY <= entry.y + n) {
            cached = entry.distance;
            return cached;
        }
        for (const Step& step : kPathSteps) {
            const std::int64_t nx = entry.x + step.dx, ny = entry.y + step.dy;
            if (!grid.inside(nx, ny)) continue;
            if (footprint > 0 && !newTilesFree(grid, entry.x, entry.y, nx, ny, footprint)) continue;
            // A full queue drops steps and may miss a path. Each tile is expanded once with at
            // most 8 steps, so 8 entries per tile plus one suffice.
            if (tail == queue.size()) continue;
            queue[tail++] = {static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny), entry.distance + step.cost};
        }
        // Marked when expanded, not when queued, so a tile can wait in the queue several times;
        // the first entry counts.
        done[here] = 1;
    }
    cached = -1.0f;
    return -1.0;
}

}  // namespace halvren::combat::ai
