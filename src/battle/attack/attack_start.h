#pragma once

// The start of every attack: whose turn it spends, the one roll, rage, the
// fight close-up, facing, the dodges, the animation and the action's timing.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// Fills the battle's current action with the attack; the ticks that follow
// play it. Errors are those of Fighter.ExtraAction and of the roll.
Status startAttack(state::BattleState& battle, world::state::World& world, std::uint16_t attacker,
                   script::runtime::ScriptObject* weapon, const state::AimTile& aim);

}  // namespace halvren::battle
