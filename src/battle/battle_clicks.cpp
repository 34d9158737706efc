/*
 * Answers battle clicks, pushes, attacks and walks with fixed results, without reading its
 * arguments or changing the battle or world. The functions do not call one another, so each answer
 * stands by itself.
 */
#include "battle/battle_clicks.h"

namespace halvren::battle {

Status clickBattleTile(state::BattleState& battle, world::state::World& world, std::int32_t x, std::int32_t y,
                       bool attackMode) {
    (void)battle, (void)world, (void)x, (void)y, (void)attackMode;
    return {};
}

// The false comes as a value inside the Result, not as an error, so callers must tell the two
// apart.
Result<bool> pushClick(state::BattleState& battle, world::state::World& world, std::int32_t x, std::int32_t y) {
    (void)battle, (void)world, (void)x, (void)y;
    return false;
}

Status tryAttack(state::BattleState& battle, world::state::World& world, std::uint16_t fighter,
                 script::runtime::ScriptObject* weapon, const state::AimTile& aim) {
    (void)battle, (void)world, (void)fighter, (void)weapon, (void)aim;
    return {};
}

Status walkToTile(state::BattleState& battle, world::state::World& world, std::uint16_t fighter, std::int32_t x,
                  std::int32_t y) {
    (void)battle, (void)world, (void)fighter, (void)x, (void)y;
    return {};
}

void turnTowardTile(world::state::World& world, const state::FighterSlot& slot, std::int32_t x, std::int32_t y) {
    (void)world, (void)slot, (void)x, (void)y;
}

bool isTakeableNeighbour(const state::BattleState& battle, std::uint16_t occupant) {
    (void)battle, (void)occupant;
    return false;
}

// Callers must be ready for nullopt, since no aim tile comes back for an occupant.
std::optional<state::AimTile> aimAtOccupant(const state::BattleState& battle, std::uint16_t occupant) {
    (void)battle, (void)occupant;
    return std::nullopt;
}

// The log pointer is not dereferenced, so a null log is accepted here.
void writePushLine(state::BattleLogWriter* log, std::int32_t turn, std::string_view pusher, std::string_view pushed) {
    (void)log, (void)turn, (void)pusher, (void)pushed;
}

}  // namespace halvren::battle
