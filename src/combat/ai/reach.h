#pragma once

// How far a fighter can walk this turn: the budget left on every tile.

#include <cstdint>
#include <vector>

#include "battle/state/battle_state.h"

namespace halvren::combat::ai {

// Fills the map (resized to the grid) with the budget left on every tile a
// fighter of footprint n standing at (x, y) reaches over the eight
// neighbours, a straight step costing 1 and a diagonal one `diagonal`; −1
// where it cannot. A footprint's tiles must lie in the grid, unblocked, and
// be free or the mover's own; a footprint of 0 tests no tile.
void fillReach(std::vector<float>& reach, const battle::state::BattleGrid& grid, std::int32_t x, std::int32_t y,
               std::uint32_t n, std::uint16_t mover, float budget, float diagonal);

}  // namespace halvren::combat::ai
