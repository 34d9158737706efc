#include "combat/ai/reach.h"

#include <algorithm>

namespace halvren::combat::ai {

namespace {

struct Step {
    std::int32_t dx, dy;
};
constexpr Step kNeighbours[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

bool footprintFits(const battle::state::BattleGrid& grid, std::int64_t x, std::int64_t y, std::uint32_t n,
                   std::uint16_t mover) {
    if (x < 0 || y < 0 || x + n > grid.width || y + n > grid.height) return false;
    for (std::int64_t r = y; r < y + std::int64_t(n); ++r)
        for (std::int64_t c = x; c < x + std::int64_t(n); ++c) {
            const std::size_t at = std::size_t(r) * grid.width + std::size_t(c);
            if (at >= grid.flags.size() || at >= grid.cells.size()) return false;
            if ((grid.flags[at] & battle::state::kTileBlocked) != 0) return false;
            if (grid.cells[at] != battle::state::kFreeTile && grid.cells[at] != mover) return false;
        }
    return true;
}

}  // namespace

void fillReach(std::vector<float>& reach, const battle::state::BattleGrid& grid, std::int32_t x, std::int32_t y,
               std::uint32_t n, std::uint16_t mover, float budget, float diagonal) {
    const std::size_t tiles = std::size_t(grid.width) * grid.height;
    if (reach.size() < tiles) reach.resize(tiles);
    std::fill(reach.begin(), reach.end(), -1.0f);
    if (x < 0 || y < 0 || std::uint32_t(x) >= grid.width || std::uint32_t(y) >= grid.height || !(budget >= 0.0f)) return;
    reach[std::size_t(y) * grid.width + std::size_t(x)] = budget;
    for (bool changed = true; changed;) {
        changed = false;
        for (std::int64_t r = 0; r < std::int64_t(grid.height); ++r)
            for (std::int64_t c = 0; c < std::int64_t(grid.width); ++c) {
                const float v = reach[std::size_t(r) * grid.width + std::size_t(c)];
                if (!(v >= 0.0f)) continue;
                for (const Step& step : kNeighbours) {
                    const float m = v - (step.dx != 0 && step.dy != 0 ? diagonal : 1.0f);
                    if (m < 0.0f) continue;
                    const std::int64_t nx = c + step.dx, ny = r + step.dy;
                    if (nx < 0 || ny < 0 || nx >= std::int64_t(grid.width) || ny >= std::int64_t(grid.height)) continue;
                    if (n > 0 && !footprintFits(grid, nx, ny, n, mover)) continue;
                    float& there = reach[std::size_t(ny) * grid.width + std::size_t(nx)];
                    if (m > there + 0.0001f) {
                        there = m;
                        changed = true;
                    }
                }
            }
    }
}

}  // namespace halvren::combat::ai
