/*
 * Gives fixed answers without reading the battle or the world: a side's turn succeeds at once, a
 * position becomes the fighter index itself, and each float turns into the same text.
 */
#include "battle/side_runner.h"

namespace halvren::battle {

Status runSideTurn(state::BattleState& battle, world::state::World& world, std::uint8_t side) {
    (void)battle, (void)world, (void)side;
    return {};
}

Result<std::uint16_t> runnerFighterAt(state::BattleState& battle, world::state::World& world, std::uint8_t side,
                                      std::uint64_t position) {
    (void)battle, (void)world, (void)side;
    return static_cast<std::uint16_t>(position);
}

std::string shortestText(double value) { (void)value; return "(float)"; }
std::string shortestText(float value) { (void)value; return "(float)"; }

}  // namespace halvren::battle
