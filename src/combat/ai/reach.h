#pragma once

// The battle grid's two searches: how much of a move budget is left on
// every tile a fighter reaches, and the walking distance from a tile until
// a fighter's block touches a target.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "combat/ai/ai_buffers.h"
#include "battle/state/battle_state.h"
#include "combat/ai/grid_view.h"

namespace halvren::combat::ai {


// Fills `reach` (its whole length) with the budget left on every tile a
// fighter of footprint n at (x, y) reaches over the eight neighbours, a
// straight step costing 1 and a diagonal `diagonal`; -1 where it cannot.
// The block at a step must lie in the grid, unblocked, free or the mover's;
// a footprint of 0 tests no tile. A start outside the grid, a budget below 0
// or not a number, or a map shorter than the grid leave -1 everywhere.
// Allocates nothing.
void fillReach(const GridView& grid, std::span<float> reach, std::int32_t x, std::int32_t y, std::uint32_t footprint,
               std::uint16_t mover, float budget, float diagonal);
// The same into a map grown to the grid when it is shorter.
void fillReach(std::vector<float>& reach, const battle::state::BattleGrid& grid, std::int32_t x, std::int32_t y,
               std::uint32_t footprint, std::uint16_t mover, float budget, float diagonal);

// A DistanceCache holds one float per tile: the distance from that start
// tile to the cache's target, kDistanceUnknown while not computed, -1 when
// the target cannot be reached.
inline constexpr std::uint32_t kDistanceUnknownBits = 0x7FC00000u;
float distanceUnknown();
void clearDistanceCache(std::span<float> cache);

// The breadth-first walking distance from the start tile until the block of
// a fighter of that footprint lies within one tile of the target: the first
// goal taken from the queue answers (straight steps queued before
// diagonals, 1 and 1.5 each), so it is the distance of the path found
// first, not always the cheapest. A step must find the tiles its block
// newly covers in the grid, unblocked and free. Answers -1 when the target
// cannot be reached; the answer is cached at the start tile and a cached one
// answers at once. A start outside the grid answers -1, uncached. A full
// queue drops neighbours. The queue, marks and cache are the caller's.
double pathDistance(const GridView& grid, std::uint32_t footprint, std::span<PathQueueEntry> queue,
                    std::span<std::uint8_t> done, std::span<float> cache, std::int32_t targetX, std::int32_t targetY,
                    std::int32_t startX, std::int32_t startY);

}  // namespace halvren::combat::ai
