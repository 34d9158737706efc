#pragma once

// A fighter's walk along a path of battle tiles, and the idle stance its weapon gives it.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

struct PathTile {
    std::int32_t x = 0, y = 0;
};

// The footprint moves on the occupant grid at once; the route runs through
// the footprint centres of the tiles after the first; the actor turns
// toward each leg first and then walks "walk" at the look's speed times the
// level's `speed_scale`. The battle's action becomes the walk. A path of
// fewer than 2 tiles does nothing. OutOfMemory when a route point cannot
// be added (the footprint has moved).
Status startBattleWalk(state::BattleState& battle, world::state::World& world, std::uint16_t fighter,
                       const PathTile* path, std::size_t count);

// The stance of a fighter standing in a battle with a one-handed weapon, or none.
inline constexpr std::uint8_t kBattleStance = 7;
// The stance of a defending fighter.
inline constexpr std::uint8_t kDefendStance = 4;

// In battle (a combat level object given) stance 8 for a shown two-handed
// weapon, else 7; outside a battle 0. Only a hand stance (0, 1, 7, 8)
// changes; a change restarts the idle unless the actor is busy.
void setFighterStance(world::state::World& world, script::runtime::ScriptObject* level, script::runtime::ScriptObject& actor,
                      script::runtime::ScriptObject* weapon);

// The weapon's `two_handed` as an int, 0 when missing.
std::int32_t twoHandedValue(script::runtime::ScriptObject& weapon);

}  // namespace halvren::battle
