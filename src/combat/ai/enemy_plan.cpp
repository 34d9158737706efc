#include "combat/ai/enemy_plan.h"

#include <new>

namespace halvren::combat::ai {

namespace {
EnemyPlanner gPlanner = nullptr;
}  // namespace

void setEnemyPlanner(EnemyPlanner planner) { gPlanner = planner; }
EnemyPlanner enemyPlanner() { return gPlanner; }

Status planEnemyTurn(battle::state::AiPlan& plan, battle::state::BattleState& battle, world::state::World& world,
                     std::uint16_t fighter) {
    plan = battle::state::AiPlan{};
    if (fighter >= battle.fighters.size()) return {};
    if (gPlanner != nullptr) return gPlanner(plan, battle, world, fighter);
    const battle::state::FighterSlot& slot = battle.fighters[fighter];
    try {
        plan.path.push_back({slot.tileX, slot.tileY});
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    plan.path_length = 1;
    return {};
}

}  // namespace halvren::combat::ai
