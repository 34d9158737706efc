#pragma once

// What one strike does to one target once its roll is known.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// The miss feedback, neutral objects, the weapon effects that replace
// damage, armour, base damage, guard, the back and side bonus, armour
// classes, resistance, defending and freezing, the strike hooks and
// Game.OnDamage (each change logged), the blow, the hit visual, blood, the
// attacker's experience and kill bonus, lasting states and the counter
// roll. Errors are those of the calls it makes.
Status dealDamage(state::BattleState& battle, world::state::World& world, std::uint16_t attacker,
                  script::runtime::ScriptObject& weapon, std::uint16_t target, std::int32_t damage, bool missed);

}  // namespace halvren::battle
