#pragma once

// Small operations of the level flow: the level a won battle returns to,
// whether a name names a battle, and the release of Worlds and deferred
// calls held outside the game view.

#include <memory>
#include <string_view>
#include <vector>

#include "world/levels/game_view.h"
#include "world/state/world.h"

namespace halvren::world {

// Points the view's World at the level to return to: the level object's
// `backlevel` text when it holds one of at least a byte, else the view's
// previous level. A battle's phase tick counter goes back to 0. False, and
// nothing changes, when there is nowhere to go or no World.
bool backLevelName(GameView& view);

// In project mode with the project's declarations: whether the project
// declares a battle of that name. Otherwise whether the name holds "__"
// (project mode then counts a classic fallback).
bool isBattleName(std::string_view name);

// Releases a World held outside the game view as its destroy does: its
// contents, its data source once, the record. An empty holder is left alone.
void freeWorld(std::unique_ptr<state::World>& world);

// Frees the argument lists of the calls and the texts they point at; the
// calls themselves stay with their owner.
void freeDeferredCalls(std::vector<state::DeferredLevelCall>& calls);

}  // namespace halvren::world
