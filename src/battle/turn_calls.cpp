#include "battle/turn_calls.h"

#include <string>

#include "core/hooks/engine_services.h"

namespace halvren::battle {

namespace {

constexpr std::int32_t kHandPlace = 11;

}  // namespace

Status killFighter(state::BattleState& battle, world::state::World&, std::size_t slot, std::int32_t amount, std::int32_t flag) {
    if (slot >= battle.fighters.size() || battle.fighters[slot].side == state::kNeutralSide) return {};
    battle.recordedKills.push_back({static_cast<std::uint16_t>(slot), amount, flag});
    return {};
}

Status switchTurnSide(state::BattleState& battle, world::state::World&, script::runtime::ScriptObject* caller) {
    battle.recordedTurnSwitches.push_back(caller != nullptr ? std::string(caller->name) : std::string());
    return {};
}

script::runtime::ScriptObject* fighterWeapon(world::state::World& world, const state::FighterSlot& slot) {
    if (slot.object == nullptr) return nullptr;
    if (world.battle != nullptr) world.battle->recordedWeaponAsks.push_back(std::string(slot.object->name));
    const core::EngineServices& services = core::engineServices();
    if (slot.side != state::kHeroSide || services.findItemAt == nullptr || world.runtime == nullptr) return nullptr;
    return services.findItemAt(*world.runtime, *slot.object, kHandPlace);
}

}  // namespace halvren::battle
