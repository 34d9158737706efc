#pragma once

// Resistances a fighter shrugs a strike off with, and the lasting states a strike puts it in.

#include <cstddef>
#include <cstdint>

#include "battle/state/battle_state.h"
#include "rules/rows/fighter_rows.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::battle {

// Whether the fighter resists: its Resist row (the first time per kind of
// fighter with the protection text and a log line), else, for a hero, the
// `resist_` variable of the armour it wears.
bool checkResistance(state::BattleState& battle, world::state::World& world, script::runtime::ScriptObject& fighter,
                     std::uint8_t side, rules::Resistance resistance);
// Puts the fighter in the state for its row's turns (one more while the
// state extension is set), unless it resists; writes "  <name>: state <n>".
void applyStateEffect(state::BattleState& battle, world::state::World& world, std::size_t fighter, rules::Effect effect);
// The turns of the first row of the effect: the project's rows when installed for these rules, else the built-in ones.
std::int32_t stateEffectTurns(rules::Effect effect);

}  // namespace halvren::battle
