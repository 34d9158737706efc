/*
 * Decides whether a battle is over and, when it is, tells the world. checkOutcome asks three
 * sources in turn: an outcome declared in the battle state, the level's Battle.Outcome hook, and a
 * count of the fighters still standing. Each way to an end writes battle.phase first and then goes
 * through callBattleEndHooks, which reads the phase to tell a win from a loss. The result carries
 * a status and an ended flag, and the flag means something only when the status is good.
 */
#include "battle/turns/outcome.h"

#include "battle/immunity/fighter_vars.h"
#include "battle/strike/hook_calls.h"
#include "battle/turns/turn_services.h"
#include "core/item_queries.h"
#include "rules/rows/value_row.h"
#include "script/runtime/trait_calls.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using state::BattlePhase;

bool standingPartyHero(const state::FighterSlot& slot) {
    return slot.side == state::kHeroSide && !slot.gone && slot.object != nullptr &&
           script::runtime::outsidePartyValue(*slot.object) == 0;
}

// Works on actors that have a walk range slot; other objects keep their variables. A lock variable
// the object does not have is skipped.
void unlockFighters(world::state::World& world) {
    static script::runtime::VarNameCache moveLocked, attackLocked;
    for (const auto& held : world.runtime->objects) {
        ScriptObject& object = *held;
        if (object.engine == nullptr || object.engine->kind != world::state::ObjectKind::actor) continue;
        if (core::walkRangeSlot(object) == nullptr) continue;
        for (auto* cache : {&moveLocked, &attackLocked}) {
            script::runtime::VarSlot* slot =
                script::runtime::cachedObjectVariable(object, *cache, cache == &moveLocked ? "move_locked" : "attack_locked");
            if (slot == nullptr) continue;
            // The zero is written in the slot's own kind, so that kind and value stay in step;
            // slots of other kinds are left as they are.
            if (slot->kind == script::VarKind::int_) slot->value = ScriptValue::ofInt(0);
            else if (slot->kind == script::VarKind::float_) slot->value = ScriptValue::ofFloat(0.0f);
        }
    }
}

}  // namespace

// Fills the array from the front without gaps: with no level object, the game object lands in
// hosts[0] and the count is 1. Entries past the count are not written.
std::uint32_t levelAndGameHosts(world::state::World& world, ScriptObject* (&hosts)[2]) {
    std::uint32_t count = 0;
    if (world.level_object != nullptr) hosts[count++] = world.level_object;
    if (world.game_object != nullptr) hosts[count++] = world.game_object;
    return count;
}

OutcomeResult callBattleEndHooks(state::BattleState& battle, world::state::World& world) {
    const bool won = battle.phase == BattlePhase::won;
    if (won) unlockFighters(world);
    // The service is optional. If it fails, the hook below is not called and ended stays false,
    // although battle.phase already holds the result.
    if (auto refresh = turnServices().refreshSideRoles)
        if (Status status = refresh(world, &battle); !status) return {status, false};
    static script::runtime::TraitHookCache onBattleEnd;
    const script::TraitMethod& method = script::runtime::hookMethod(onBattleEnd, "Game.OnBattleEnd");
    ScriptObject* hosts[2] = {};
    const std::uint32_t count = levelAndGameHosts(world, hosts);
    ScriptValue args[] = {ScriptValue::ofBool(won)};
    if (auto called = script::runtime::callTraitMethod(*world.runtime, hosts, count, method, args, 1); !called)
        return {called.error(), false};
    return {{}, true};
}

OutcomeResult checkOutcome(state::BattleState& battle, world::state::World& world) {
    if (battle.outcomeDeclared != 0) {
        battle.phase = battle.outcome != 0 ? BattlePhase::won : BattlePhase::lost;
        strike::logLine(battle, "  Declared: ", state::phaseWord(battle.phase));
        return callBattleEndHooks(battle, world);
    }
    static script::runtime::TraitHookCache outcomeBit, outcome;
    if (ScriptObject* level = world.level_object; level != nullptr && strike::definesName(*level, outcomeBit, "Outcome")) {
        const script::TraitMethod& method = script::runtime::hookMethod(outcome, "Battle.Outcome");
        ScriptObject* hosts[] = {level};
        auto called = script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, nullptr, 0);
        if (!called) return {called.error(), false};
        if (called->answered && called->value.kind != script::ValueKind::nil) {
            const ScriptValue& answer = called->value;
            const bool isText = answer.kind == script::ValueKind::string;
            // An answer other than these two words, such as "Won" or a number, keeps the battle
            // going and skips the fighter count below. No answer or nil falls through to that
            // count.
            if (isText && answer.payload.s == "won") battle.phase = BattlePhase::won;
            else if (isText && answer.payload.s == "lost") battle.phase = BattlePhase::lost;
            else return {{}, false};
            strike::logLine(battle, "  Outcome: ", answer.payload.s);
            return callBattleEndHooks(battle, world);
        }
    }
    std::size_t enemies = 0, party = 0, fallen = 0;
    // A hero-side fighter with a nonzero outsidePartyValue counts as fallen when gone, but never
    // as party while standing, so it can lose the battle but not hold it open.
    for (const state::FighterSlot& slot : battle.fighters) {
        if (slot.side == state::kEnemySide && !slot.gone) ++enemies;
        if (standingPartyHero(slot)) ++party;
        if (slot.side == state::kHeroSide && slot.gone) ++fallen;
    }
    const bool loseOnDeath = rules::ruleValue(rules::ValueKey::lose_on_hero_death, 1) != 0;
    // Loss is tested before victory. If the last enemy and one hero fall together, fallen is 1 and
    // enemies is 0, and the battle is lost; with the rule at 0 and a party hero standing it is
    // won.
    if ((loseOnDeath && fallen > 0) || party == 0) battle.phase = BattlePhase::lost;
    else if (enemies == 0) battle.phase = BattlePhase::won;
    if (battle.phase == BattlePhase::won || battle.phase == BattlePhase::lost) return callBattleEndHooks(battle, world);
    return {{}, false};
}

Result<script::runtime::CallResult> callOnEnemiesAppear(world::state::World& world, ScriptObject& level) {
    static script::runtime::TraitHookCache onEnemiesAppear;
    const script::TraitMethod& method = script::runtime::hookMethod(onEnemiesAppear, "Battle.OnEnemiesAppear");
    ScriptObject* hosts[] = {&level};
    return script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, nullptr, 0);
}

}  // namespace halvren::battle
