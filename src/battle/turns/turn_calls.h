#pragma once

// The change of sides: the heroes' turn end and the enemies' turn start,
// the fighters' turn hooks, the state counters and the enemies' turn end.

#include <cstdint>

#include "base/result.h"
#include "battle/turns/death.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::battle {

// Ends the heroes' turn and begins the enemies' (from the counter phase only
// back to the enemies'); in the appear phase only asks for it. Busy, or in
// another phase, only the facing mode is dropped.
Status switchTurnSide(state::BattleState& battle, world::state::World& world);

// Fighter.OnTurnStart for the side (0 heroes, 1 enemies), then
// Fighter.CanWalk and Fighter.WalkRange for every fighter.
Status startFightersTurn(state::BattleState& battle, world::state::World& world, std::uint8_t side);
// Fighter.OnTurnEnd for every fighter that is not neutral or gone.
Status endFightersTurn(state::BattleState& battle, world::state::World& world, std::uint8_t side);
// Lowers soaked, sleep, gassed, frozen and burning turns of the side (the
// enemies' with the civilians); a sleeper that reaches 0 wakes.
void countDownStateTurns(state::BattleState& battle, world::state::World& world, std::uint8_t side);

// Walked and done reset for every fighter (a hero's extra action too), and
// those that can neither move nor strike marked done with no moves left.
void resetTurnMoves(state::BattleState& battle);

// The end of the enemies' turn once the side runner has played every
// fighter: hooks, the mid-battle dialogue, the turn counter, recharge lines,
// fire and gas, a Leaves fighter, dried-up gas clouds and the enlistment,
// which either reopens the appear phase or arms the pause for the heroes.
Status endEnemiesTurn(state::BattleState& battle, world::state::World& world);

// Game.OnTurnStart or Game.OnTurnEnd (side, turn) over the battle level and the game object.
Status callGameTurnHook(state::BattleState& battle, world::state::World& world, bool start, std::uint8_t side);

}  // namespace halvren::battle
