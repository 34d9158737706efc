#pragma once

// Fighters walked from tile to tile, and battle objects made during a fight.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// Stands the fighter at its footprint's centre and sets it walking in a
// straight line to the centre of its footprint at tile (x, y), at its walk
// speed times the level's `speed_scale`. Without a battle grid nothing
// changes. Its tile in the occupant grid is the caller's business.
void walkFighterToTile(state::World& world, const battle::state::FighterSlot& slot, std::int32_t x, std::int32_t y);

// The object of an archetype (a project's block, else a class path) named
// prefix + the next spawn count; none with no error when nothing is made.
Result<script::runtime::ScriptObject*> makeBattleObject(state::World& world, std::string_view prefix,
                                                        std::string_view archetype, const state::WorldObject& record);

// makeBattleObject, then its start calls (`init`, Object.OnCreate,
// `post_init`, Actor.OnStart), then the object stands at the point, placed,
// with its idle animation started.
Result<script::runtime::ScriptObject*> battleSpawnHooks(state::World& world, std::string_view prefix, std::string_view archetype,
                                                        const state::WorldObject& record, script::runtime::Point3 point);

}  // namespace halvren::world
