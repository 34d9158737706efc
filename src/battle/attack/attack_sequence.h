#pragma once

// One attack of one fighter with one weapon at one aim tile.

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "rules/rows/pattern_row.h"
#include "world/state/world.h"

namespace halvren::battle {

// Carries the attack out from the moment the weapon goes off. With `roll`
// given, the attack makes no roll of its own and varies that roll's damage.
Status performAttack(state::BattleState& battle, world::state::World& world, std::uint16_t attacker,
                     script::runtime::ScriptObject* weapon, const state::AimTile& aim, state::StrikeRoll* roll,
                     bool secondEffect);

// The tiles a zone variant covers from the aim tile, in the offset list's
// order: inside the grid, not blocked, at most 128; none for a variant above 3.
struct ZoneTiles {
    struct Tile {
        std::int32_t x = 0, y = 0;
    };
    std::array<Tile, 128> tiles;
    std::size_t count = 0;
};
void findZoneTiles(const state::BattleState& battle, const rules::PatternRow& pattern, const state::AimTile& aim,
                   ZoneTiles& out);

// The burn and gas states of the tiles under the fighter's footprint, with
// no extra turn.
void applyTileStates(state::BattleState& battle, world::state::World& world, std::size_t fighter);

}  // namespace halvren::battle
