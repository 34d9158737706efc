/*
 * Lets the selected hero use a medicine item on itself or on a hero next to it. useMedicine checks
 * the phase, the user, the tile and the distance, then offers the use to the item hooks. If they
 * do not handle it, the built-in effect runs and its rage, calm, gas or wake result is written to
 * the target's slot. Both ways mark the user as done and rebuild reach and aim. Since hooks can
 * move the fighters' list, slots are found again by object after those calls.
 */
#include "battle/controls/battle_medicine.h"

#include <string>

#include "battle/controls/battle_walk.h"
#include "battle/texts/combat_texts.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/controls/reach_aim.h"
#include "classic/classic_texts.h"
#include "core/hooks/engine_services.h"
#include "world/state/medicine_use.h"
#include "world/state/effects/popup_texts.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;

constexpr std::int32_t kOutOfRangeText = 514;
// The user's own action counts one of these off: a hero who takes the medicine itself is set to 2
// and leaves endUsersAction with 1.
constexpr std::int32_t kEnragedTurns = 2;

std::string_view kindWord(rules::MedicineKind kind) {
    switch (kind) {
    case rules::MedicineKind::heal: return "heal";
    case rules::MedicineKind::rage: return "rage";
    case rules::MedicineKind::calm: return "calm";
    case rules::MedicineKind::ungas: return "ungas";
    case rules::MedicineKind::wake: return "wake";
    }
    // Reached only by a value outside the enum.
    return "heal";
}

// The object's address is the lasting key here; a slot's address holds only until the list grows.
state::FighterSlot* slotOf(state::BattleState& battle, const ScriptObject* object) {
    for (state::FighterSlot& slot : battle.fighters)
        if (slot.object == object) return &slot;
    return nullptr;
}

void endUsersAction(state::BattleState& battle, world::state::World& world, state::FighterSlot& user) {
    user.done = true;
    // Rage is counted in the fighter's own actions, so each way of ending a turn has to lower it,
    // as defending and pushing do.
    if (user.rageTurns > 0) --user.rageTurns;
    buildReachAndAim(battle, world);
}

}  // namespace

Result<MedicineAnswer> useMedicine(state::BattleState& battle, world::state::World& world, ScriptObject& item,
                                   std::int32_t x, std::int32_t y) {
    if (battle.phase != state::BattlePhase::player || battle.busy())
        return MedicineAnswer::nothing;
    if (!battle.selection.set || battle.selection.fighter >= battle.fighters.size() || !world.runtime)
        return MedicineAnswer::nothing;
    // This reference is good only until the hooks run. Later steps use userObject and look the
    // slot up again.
    state::FighterSlot& user = battle.fighters[battle.selection.fighter];
    if (user.object == nullptr || user.done || user.dead || user.sleepTurns > 0 || user.freezeTurns > 0)
        return MedicineAnswer::nothing;
    if (x < 0 || y < 0 || std::uint32_t(x) >= battle.grid.width || std::uint32_t(y) >= battle.grid.height)
        return MedicineAnswer::nothing;
    const std::uint16_t occupant = state::occupantAt(battle.grid, x, y);
    if (occupant == state::kFreeTile || occupant >= battle.fighters.size()) return MedicineAnswer::nothing;
    const std::uint16_t targetIndex = occupant;
    if (battle.fighters[targetIndex].side != state::kHeroSide || battle.fighters[targetIndex].object == nullptr)
        return MedicineAnswer::nothing;
    ScriptObject& userObject = *user.object;
    ScriptObject& targetObject = *battle.fighters[targetIndex].object;

    // Out of range costs nothing: the item is kept and the user may still act. The test comes
    // before the kind check, so it also answers for items that are no medicine.
    if (!state::fightersAdjacent(battle.fighters.data(), battle.fighters.size(), &userObject, &targetObject)) {
        HV_TRY(showCombatText(battle, userObject, classic::textById(kOutOfRangeText, "Out of range"),
                              CombatTextKind::out_of_range));
        return MedicineAnswer::out_of_range;
    }
    static script::runtime::VarNameCache kindName;
    if (immunity::slotAsInt(script::runtime::cachedObjectVariable(item, kindName, "kind")) != world::state::kMedicineItemKind)
        return MedicineAnswer::nothing;

    const core::EngineServices& services = core::engineServices();
    if (services.runItemUseHooks != nullptr) {
        HV_TRY_ASSIGN(const bool handled, services.runItemUseHooks(world, &userObject, &item, &targetObject));
        // Hooks that handle the use replace all the rest: the built-in effect, the using up of the
        // item and the animation below are skipped.
        if (handled) {
            // The hooks may have grown the fighters' list; find the user again.
            if (state::FighterSlot* again = slotOf(battle, &userObject)) again->done = true;
            buildReachAndAim(battle, world);
            return MedicineAnswer::used;
        }
    }

    if (services.useMedicineBuiltIn != nullptr) {
        const world::state::MedicineUse use = services.useMedicineBuiltIn(world, &userObject, targetObject, item);
        // A use that did not apply skips only the slot change, the text and the log. The item is
        // still used up and the user's action still ends.
        if (use.applied) {
            // The hooks may have moved the fighters' list; find the target again.
            if (state::FighterSlot* target = slotOf(battle, &targetObject)) {
                // The rest of the effect lives in the battle slot, not in the object. Healing
                // changes no slot field, so it needs nothing here.
                switch (use.kind) {
                case rules::MedicineKind::heal: break;
                case rules::MedicineKind::rage: target->rageTurns = kEnragedTurns; break;
                case rules::MedicineKind::calm: target->rageTurns = 0; break;
                case rules::MedicineKind::ungas: target->gasTurns = 0; break;
                case rules::MedicineKind::wake: wakeFighter(world, *target); break;
                }
            }
            if (use.heal > 0)
                HV_TRY(showCombatText(battle, targetObject, world::state::formatHealText(use.heal, use.bonus),
                                      CombatTextKind::hp_gain));
            logMedicineUse(battle.log ? &*battle.log : nullptr,
                           {battle.turn, userObject.name, targetObject.name, item.name, kindWord(use.kind), use.heal,
                            use.bonus});
        }
    }
    // Comes after the log line, which still reads the item's name.
    if (services.useUpItem != nullptr) services.useUpItem(item);
    if (userObject.engine != nullptr && services.resolveAnimName != nullptr && services.playActorAnim != nullptr)
        services.playActorAnim(world, userObject, services.resolveAnimName(*userObject.engine, "use_medicine"), 0, 1);
    state::FighterSlot* again = slotOf(battle, &userObject);
    if (again != nullptr) endUsersAction(battle, world, *again);
    return MedicineAnswer::used;
}

// Clears the turn state as well as the sleep. When the target is also the user, endUsersAction
// runs later and sets done again.
void wakeFighter(world::state::World& world, state::FighterSlot& slot) {
    slot.sleepTurns = 0;
    // With nothing walked, walkToTile gives the fighter its full range again.
    slot.walked = 0.0f;
    slot.done = false;
    if (slot.object == nullptr || slot.object->engine == nullptr) return;
    // A defender goes back to its defending stance and restarts its idle animation; the others
    // only get the battle stance.
    slot.object->engine->stance = slot.defend != 0 ? kDefendStance : kBattleStance;
    if (slot.defend != 0 && core::engineServices().startIdleAnim != nullptr)
        core::engineServices().startIdleAnim(world, *slot.object);
}

void logMedicineUse(state::BattleLogWriter* log, const MedicineLogLine& line) {
    if (log == nullptr) return;
    log->line("turn ", line.turn, ": ", line.user, " gives ", line.target, " ", line.item, ": ", line.kind, " +", line.heal,
              "+", line.bonus);
}

}  // namespace halvren::battle
