/*
 * Decides whether a fighter resists an effect and, if not, writes the effect into its battle slot.
 * applyStateEffect maps the effect to a resistance, asks checkResistance, and then sets turn
 * counters or flags, with lengths taken from the rule rows. checkResistance looks at the rule rows
 * first and at a hero's armour second, and keeps in the world's protection memory which
 * protections were already announced.
 */
#include "battle/strike/state_effects.h"

#include <array>
#include <climits>
#include <string>
#include <string_view>

#include "battle/turns/battle_services.h"
#include "battle/texts/combat_texts.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/immunity/protection.h"
#include "battle/controls/reach_aim.h"
#include "core/hooks/engine_services.h"
#include "rules/rows/extra_store.h"
#include "script/runtime/item_places.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "core/item_queries.h"

namespace halvren::battle {

namespace {

using rules::Effect;
using rules::Resistance;
using script::runtime::ScriptObject;

using script::runtime::kArmorPlace;
constexpr std::uint8_t kSleepStance = 6;

// Indexed by the numeric value of Resistance. Entry 0 is not read, since checkResistance turns 0
// away first.
constexpr std::array<std::string_view, 9> kProtectionDefaults = {
    "", "Fire protection", "Electricity protection", "Attracting protection", "Energy protection",
    "Freezing protection", "Tranquilizing protection", "Poison protection", "Flammable protection"};
// Must keep the order and length of kProtectionDefaults, whose size is the only bound checked
// before this array is indexed.
constexpr std::array<std::string_view, 9> kArmorVariables = {
    "", "resist_fire", "resist_electricity", "resist_decoy", "resist_energy",
    "resist_freeze", "resist_sleep", "resist_gas", "resist_flammable"};

// The resistance an effect tests; 0 for defend and bite.
std::uint8_t testedResistance(Effect effect) {
    switch (effect) {
        case Effect::burn: return std::uint8_t(Resistance::fire);
        case Effect::freeze: return std::uint8_t(Resistance::freeze);
        case Effect::gas: return std::uint8_t(Resistance::gas);
        case Effect::soak: return std::uint8_t(Resistance::flammable);
        case Effect::sleep: return std::uint8_t(Resistance::tranq);
        default: return 0;
    }
}

bool hasVariable(ScriptObject& object, std::string_view name) {
    const auto id = script::lookupSymbol(name);
    // Only the presence of the variable counts: one holding 0 still makes the armour resist.
    return id && script::runtime::findObjectVariable(object, *id) != nullptr;
}

template <class... Parts>
void log(state::BattleState& battle, const Parts&... parts) {
    if (battle.log) battle.log->line(parts...);
}

}  // namespace

std::int32_t stateEffectTurns(Effect effect) {
    for (const rules::StateEffectRow& row : rules::extraRows<rules::StateEffectRow>())
        if (row.effect == effect) return row.turns;
    // An effect without a row lasts 0 turns, to which applyStateEffect still adds the extension
    // turn.
    return 0;
}

bool checkResistance(state::BattleState& battle, world::state::World& world, ScriptObject& fighter, std::uint8_t side,
                     Resistance resistance) {
    const auto r = static_cast<std::size_t>(resistance);
    if (r == 0 || r >= kProtectionDefaults.size()) return false;
    const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, fighter);
    const immunity::FighterIdentity identity{who.className, who.name, who.classicId};
    world::state::ProtectionMemory& memory = *world.protection;
    if (immunity::resistRowValue(memory, identity, resistance)) {
        // Looked up without the fighter's name, unlike the row test above, so fighters sharing a
        // class and id share one entry and the protection is announced once for them together.
        std::uint16_t* entry = immunity::protectionEntry(memory, {who.className, {}, who.classicId});
        // One bit per resistance: value 5 uses mask 32.
        const auto bit = static_cast<std::uint16_t>(1u << r);
        if (entry != nullptr && (*entry & bit) == 0) {
            *entry |= bit;
            // A text that finds no room is not shown; the resistance holds all the same.
            (void)showCombatText(battle, fighter, kProtectionDefaults[r], CombatTextKind::prot);
            log(battle, "  ", fighter.name, ": ", kProtectionDefaults[r]);
        }
        // Reached whether or not there was an entry or anything to announce; the row alone
        // decides.
        return true;
    }
    if (side != state::kHeroSide) return false;
    ScriptObject* armour = core::findItemAt(world.runtime->objects, fighter, kArmorPlace);
    return armour != nullptr && hasVariable(*armour, kArmorVariables[r]);
}

void applyStateEffect(state::BattleState& battle, world::state::World& world, std::size_t index, Effect effect) {
    if (index >= battle.fighters.size() || battle.fighters[index].object == nullptr) return;
    ScriptObject& object = *battle.fighters[index].object;
    const std::uint8_t side = battle.fighters[index].side;
    // Neutral objects take no state but burning, and only when they have an explosive value. For
    // other sides an effect without a tested resistance goes straight through.
    if (side == state::kNeutralSide) {
        if (effect != Effect::burn || script::runtime::explosiveValue(object) == 0) return;
        if (checkResistance(battle, world, object, side, Resistance::fire)) return;
    } else if (const std::uint8_t tested = testedResistance(effect);
               tested != 0 && checkResistance(battle, world, object, side, Resistance(tested))) {
        return;
    }
    state::FighterSlot& slot = battle.fighters[index];
    const std::int32_t turns = stateEffectTurns(effect);
    const std::int32_t extra = battle.state_extension ? 1 : 0;
    // Compared before adding, so the sum cannot overflow: 3 turns become 4 with the extension, and
    // INT32_MAX stays as it is.
    const std::int32_t lasting = turns > INT32_MAX - extra ? INT32_MAX : turns + extra;
    switch (effect) {
        case Effect::burn:
            slot.burnTurns = lasting;
            // Burning and freezing end each other; freezing clears soaking as well.
            slot.freezeTurns = 0;
            break;
        case Effect::freeze:
            slot.burnTurns = 0;
            slot.soakTurns = 0;
            slot.freezeTurns = lasting;
            break;
        case Effect::gas: slot.gasTurns = lasting; break;
        case Effect::soak:
            // Soaking a burning fighter restarts the burn instead, at the row's plain length
            // without the extension turn.
            if (slot.burnTurns > 0) slot.burnTurns = stateEffectTurns(Effect::burn);
            else slot.soakTurns = lasting;
            break;
        case Effect::defend: slot.defend = 1; break;
        case Effect::sleep: {
            slot.sleepTurns = lasting;
            // Counts the whole walking range as used and ends the fighter's turn, so sleep acts at
            // once as well as through its counter.
            slot.walked = static_cast<float>(walkRangeThisTurn(slot));
            slot.done = true;
            // A defending fighter keeps its stance, though it sleeps all the same.
            if (slot.defend == 0 && object.engine != nullptr) {
                object.engine->stance = kSleepStance;
                object.engine->pose_dirty = 1;
            }
            break;
        }
        case Effect::bite: slot.bitten = true; break;
    }
    // Written only when the state was applied, as a resisted effect returned earlier. The number
    // is the numeric value of Effect.
    log(battle, "  ", object.name, ": state ", std::to_string(int(effect)));
}

}  // namespace halvren::battle
