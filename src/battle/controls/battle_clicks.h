#pragma once

// A click on a battle tile: select, face, walk, take, attack, push.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// The player's click on the tile; the walk, attack or push it starts is
// played by the turn machine.
Status clickBattleTile(state::BattleState& battle, world::state::World& world, std::int32_t x, std::int32_t y,
                       bool attackMode);

// The click while the push mode is on; answers whether a push started (the
// caller then ends the push mode).
Result<bool> pushClick(state::BattleState& battle, world::state::World& world, std::int32_t x, std::int32_t y);

// An attack the player asked for: a recharging weapon or one without
// ammunition shows why over the fighter and plays the no-ammo sound, and
// no turn is spent.
Status tryAttack(state::BattleState& battle, world::state::World& world, std::uint16_t fighter,
                 script::runtime::ScriptObject* weapon, const state::AimTile& aim);

// The player's walk to a free tile along the path that leaves the most moves.
Status walkToTile(state::BattleState& battle, world::state::World& world, std::uint16_t fighter, std::int32_t x,
                  std::int32_t y);

// Sets the fighter's `angle` toward the tile's centre; only on a battle grid.
void turnTowardTile(world::state::World& world, const state::FighterSlot& slot, std::int32_t x, std::int32_t y);

// A neutral fighter with an action beside the selected fighter, which has not acted, in the player's phase.
bool isTakeableNeighbour(const state::BattleState& battle, std::uint16_t occupant);

// The first aim candidate whose tile that fighter covers.
std::optional<state::AimTile> aimAtOccupant(const state::BattleState& battle, std::uint16_t occupant);

// "turn <turn>: <pusher> pushes <pushed>"; nothing without a writer.
void writePushLine(state::BattleLogWriter* log, std::int32_t turn, std::string_view pusher, std::string_view pushed);

}  // namespace halvren::battle
