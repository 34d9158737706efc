/*
 * Records each turn switch by its caller's name, with an empty string for a null caller.
 */
#include "battle/turn_calls.h"

#include <string>


namespace halvren::battle {

Status switchTurnSide(state::BattleState& battle, world::state::World&, script::runtime::ScriptObject* caller) {
    battle.recordedTurnSwitches.push_back(caller != nullptr ? std::string(caller->name) : std::string());
    return {};
}

}  // namespace halvren::battle
