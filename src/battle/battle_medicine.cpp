/*
 * Answers medicine use with MedicineAnswer::nothing and leaves the item, the battle and the world
 * unchanged. Waking a fighter and logging a use likewise have no effect on their arguments.
 */
#include "battle/battle_medicine.h"

namespace halvren::battle {

Result<MedicineAnswer> useMedicine(state::BattleState& battle, world::state::World& world,
                                   script::runtime::ScriptObject& item, std::int32_t x, std::int32_t y) {
    (void)battle, (void)world, (void)item, (void)x, (void)y;
    return MedicineAnswer::nothing;
}

void wakeFighter(world::state::World& world, state::FighterSlot& slot) { (void)world, (void)slot; }

void logMedicineUse(state::BattleLogWriter* log, const MedicineLogLine& line) { (void)log, (void)line; }

}  // namespace halvren::battle
