#pragma once

// The battle of a combat level, built at its start from the level's battle
// grid, and the battle music it plays without music of its own.

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// The World's battle from its grid: tile maps, enlisted fighters facing
// their foes, spawned fighters to appear, weapons ready; the World is then
// in battle. Without a battle grid nothing happens. A failure leaves no
// battle behind.
Status buildLevelBattle(state::World& world);

// The battle music fallback: none when the level has music of its own (two
// tracks, or "<level>.mp3" among the voice assets); else the boss text when
// the level's `boss` is set, or one word of the battle text at random.
void pickBattleMusic(state::World& world);

}  // namespace halvren::world
