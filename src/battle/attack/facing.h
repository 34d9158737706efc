#pragma once

// Turning fighters: toward a tile, to an angle, and the scripts' say over
// a fighter's stand angle and extra actions.

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime_types.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// The Fighter.StandAngle chain's answer, in radians; none without one.
std::optional<float> callStandAngle(script::runtime::ScriptRuntime& runtime, world::state::World& world,
                                    script::runtime::ScriptObject& fighter, bool afterMove);
// Turns the fighter's actor toward the tile's centre from its footprint's centre; only on a battle grid.
void faceTile(world::state::World& world, const state::FighterSlot& slot, std::int32_t tileX, std::int32_t tileY);
// The angle from the centre of the fighter's footprint to the tile's centre; none off a battle grid.
std::optional<float> angleTowardTile(world::state::World& world, const state::FighterSlot& slot, std::int32_t tileX,
                                     std::int32_t tileY);
// A difference below 0.0001 sets `angle` at once (an int variable gets it
// truncated, another kind a float); else the actor turns toward it, with
// "stepping" and the idle after the turn when the turn is above 0.1 and
// the actor stands free.
void turnToAngle(world::state::World& world, script::runtime::ScriptObject& fighter, float angle);
// Fighter.ExtraAction: whether the fighter gets another action this turn.
Result<bool> callExtraAction(world::state::World& world, script::runtime::ScriptObject& fighter);

}  // namespace halvren::battle
