#pragma once

// The components the rules give a fighter for a battle: the scripted
// abilities of its rules entry and the scoring of its AI profile.

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "rules/rows/ability_rows.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// Attaches the spec's component to the fighter, marked as the rules'. An
// unknown component or one not for fighters is a battle-log line; a failing
// attach is a warning. Only OutOfMemory is given back.
Status attachRuleComponent(battle::state::BattleState* battle, state::World& world, script::runtime::ScriptObject& fighter,
                           const rules::FighterScript& spec);

// Drops the rules' components the fighter's entry no longer names (all of
// them without `keep`), attaches those it lacks and its AI scoring's. The
// components of its own class or block stay. Only OutOfMemory is given back.
Status syncProfileComponents(battle::state::BattleState* battle, state::World& world, script::runtime::ScriptObject& fighter,
                             bool keep);

}  // namespace halvren::world
