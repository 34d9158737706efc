#pragma once

// The battle group's strike and item commands: attack, medicine, hitfx and
// launch, and the moves they make before they strike or heal.

#include <cstdint>
#include <string>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "console/commands/command_map.h"
#include "console/console.h"
#include "script/runtime/object.h"
#include "world/state/effects/flight_records.h"
#include "world/state/world.h"

namespace halvren::console {

// attack, medicine, hitfx, launch.
Status runStrikeCommand(ConsoleCommand command, world::state::World& world, BattleClickState& clicks, ConsoleArgs& args,
                        std::string& out);

// The hero moves to the farthest tile (up to 4 from the target in either
// direction) from which the weapon reaches the target (the nearest enemy
// without one), takes the weapon in hand with its whole walk range left and
// starts the attack as its turn's. False, with nothing changed, when the
// battle is busy, the hero or target has no slot, there is no combat grid,
// the weapon has no attack zone or no tile reaches; with `here` only the
// hero's own tile is tried.
Result<bool> moveAndAttack(battle::state::BattleState& battle, world::state::World& world, script::runtime::ScriptObject& hero,
                           script::runtime::ScriptObject& weapon, script::runtime::ScriptObject* target, bool here);

// The user, put beside the target first when it stands farther than a side
// neighbour, gives it the item as the current fighter of the player's
// phase. False, with nothing changed, when the battle is busy, either has
// no slot or no side neighbour of the target takes the user.
Result<bool> moveAndUseMedicine(battle::state::BattleState& battle, world::state::World& world, script::runtime::ScriptObject& user,
                                script::runtime::ScriptObject& item, script::runtime::ScriptObject& target);

// A shot's visual effects with the weapon id as all three effect kinds and
// the shooter's classic id.
void spawnShotEffectsById(world::state::World& world, script::runtime::ScriptObject& shooter, std::int32_t weapon,
                          world::state::EffectVec3 point);

}  // namespace halvren::console
