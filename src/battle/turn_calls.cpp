#include "battle/turn_calls.h"

#include <string>


namespace halvren::battle {

Status killFighter(state::BattleState& battle, world::state::World&, std::size_t slot, std::int32_t amount, std::int32_t flag) {
    if (slot >= battle.fighters.size() || battle.fighters[slot].side == state::kNeutralSide) return {};
    battle.recordedKills.push_back({static_cast<std::uint16_t>(slot), amount, flag});
    return {};
}

Status switchTurnSide(state::BattleState& battle, world::state::World&, script::runtime::ScriptObject* caller) {
    battle.recordedTurnSwitches.push_back(caller != nullptr ? std::string(caller->name) : std::string());
    return {};
}

}  // namespace halvren::battle
