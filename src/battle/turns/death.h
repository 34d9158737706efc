#pragma once

// A blow a fighter takes, its death, and a fighter leaving the field (with its blast).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "world/state/world.h"

namespace halvren::battle {

// One blow: the damage number, the CanDie veto, health and rage, the log and,
// at 0 health, the death and its hooks. `bonus` is the back or side bonus
// already in `amount`. A neutral fighter only leaves the field, when it is
// explosive and the blow above 0. Sums run in 64 bits and are saturated on store.
Status killFighter(state::BattleState& battle, world::state::World& world, std::size_t fighter, std::int64_t amount,
                   std::int64_t bonus);
// Out of the battle and off the grid, deleted from play; the blast when it explodes. OutOfMemory.
Status takeFighterOffGrid(state::BattleState& battle, world::state::World& world, std::size_t fighter);
// The explosion and its sound at the tile's centre; nothing without a battle grid.
void explodeAtTile(world::state::World& world, std::int32_t x, std::int32_t y);
// "  <name> explodes<suffix>"
void logExplodes(state::BattleState& battle, std::string_view name, std::string_view suffix);

}  // namespace halvren::battle
