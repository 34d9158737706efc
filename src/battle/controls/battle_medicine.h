#pragma once

// A hero's medicine used on itself or a side neighbour in the player's phase.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

enum class MedicineAnswer : std::uint8_t { nothing = 0, out_of_range = 1, used = 2 };

// Uses the item from the selected fighter on the hero at the tile.
Result<MedicineAnswer> useMedicine(state::BattleState& battle, world::state::World& world,
                                   script::runtime::ScriptObject& item, std::int32_t x, std::int32_t y);

// Ends the fighter's sleep: it may walk and act again, and stands defending or in the battle stance.
void wakeFighter(world::state::World& world, state::FighterSlot& slot);

struct MedicineLogLine {
    std::int32_t turn = 0;
    std::string_view user, target, item, kind;
    std::int32_t heal = 0, bonus = 0;
};
// "turn <turn>: <user> gives <target> <item>: <kind> +<heal>+<bonus>"; nothing without a writer.
void logMedicineUse(state::BattleLogWriter* log, const MedicineLogLine& line);

}  // namespace halvren::battle
