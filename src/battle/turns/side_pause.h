#pragma once

// The pause between one side's turn and the next: devices and balls go off,
// the field settles, the side's fighters get their turn start one at a time,
// and the heroes' turn opens.

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "world/state/world.h"

namespace halvren::battle {

// One tick of the active pause.
Status tickSideChangePause(state::BattleState& battle, world::state::World& world);

// The phase becomes player, the heroes' turn hooks run, the selection is
// kept or taken and focused; a switch asked for meanwhile ends the turn.
Status startHeroesTurn(state::BattleState& battle, world::state::World& world);

// The settle test of the waits: an actor plays, walks, waits or turns.
// Actors of deleted or disabled objects are never visited and are left out.
bool anyFighterBusy(const state::BattleState& battle);

// Counts the ticks a wait stood unchanged; past 900 it logs a warning once
// and answers true, so that the wait lets go.
bool waitGivesUp(state::BattleState& battle, const char* what);

}  // namespace halvren::battle
