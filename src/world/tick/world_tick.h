#pragma once

// One world tick, and its scriptlet step.

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "world/state/world.h"

namespace halvren::world {

// Advances the world by one tick of 1/30 s. An error ends the tick.
Status worldTick(state::World& world);

// Once per updated frame, before the world's videos: the popup banner's
// frame flag goes down (nothing raises it yet, so the battle's timing stays
// as it is); the battle's popup list ages with the battle's ticks.
void pumpBattlePopups(state::World& world);

// The running scriptlet's wait, then its commands while no wait holds; a
// run used up with no wait left ends, hands its actors back to their idles
// and starts the next run asked for. Called while a run is active.
Status advanceScriptlet(state::World& world);

// Registers the objects made since the last scan that are actors; stops at
// an object without an engine record, to look again next time.
void scanNewActors(state::World& world);

// The strike of a blast going off; the tick's is battle::performAttack.
using BlastStrike = Status (*)(battle::state::BattleState& battle, state::World& world,
                               const battle::state::DelayedBlast& blast);
// Counts the battle's delayed blasts down and sets off those due, each under
// its blast context; a strike's error ends the pass with the context cleared.
Status stepDelayedBlasts(battle::state::BattleState& battle, state::World& world, BlastStrike strike);

// "world tick failed, game stopped: " and the error's name.
void logWorldTickFailure(Error error);

}  // namespace halvren::world
