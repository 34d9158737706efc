#pragma once

// The tiles a weapon's attack zone can be aimed at from a tile.

#include <cstddef>
#include <cstdint>

#include "battle/state/battle_state.h"
#include "combat/ai/grid_view.h"
#include "rules/rows/pattern_row.h"

namespace halvren::combat::ai {

// Writes at most `capacity` aim tiles of the zone from (x, y) and answers
// how many. A satellite class aims at every unblocked tile, a time bomb at
// the four free neighbours, the others walk the zone's steps: a ray stops
// at the grid's edge or a blocked tile, and with `stopAtFighters` after a
// tile another fighter holds. `secondTiles` lists a wide zone's second tile too.
std::size_t listAimTiles(const GridView& grid, const rules::PatternRow& zone, std::int32_t x, std::int32_t y,
                         std::uint16_t mover, bool stopAtFighters, bool secondTiles, battle::state::AimTile* out,
                         std::size_t capacity);
std::size_t listAimTiles(const battle::state::BattleGrid& grid, const rules::PatternRow& zone, std::int32_t x, std::int32_t y,
                         std::uint16_t mover, bool stopAtFighters, bool secondTiles, battle::state::AimTile* out,
                         std::size_t capacity);

}  // namespace halvren::combat::ai
