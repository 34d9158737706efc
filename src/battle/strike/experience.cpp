/*
 * Moves a hero's pending experience into its script variables and turns the new total into levels,
 * then tells the scripts. applyExperience drives this: it adds the weapon's bonus, lets a hook
 * change the amount, books it, and asks climb for the level and points the total is worth. The
 * remaining functions are thin calls and tests around reward, counter and skill hooks, plus the
 * kill tally. The Hook objects are shared by the tests and the calls, and hold caches, so they are
 * mutable state that outlives a battle.
 */
#include "battle/strike/experience.h"

#include <climits>
#include <string>

#include "base/text.h"
#include "battle/texts/combat_texts.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/strike/hook_calls.h"
#include "classic/classic_texts.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/value_row.h"
#include "rules/rules.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;

constexpr std::int32_t kExpText = 578;
constexpr std::int32_t kLevelUpText = 524;

// The full name picks the method to call; the bare name is the one tested in an object's method
// set and written to the trace.
strike::Hook experienceGain{"Hero.ExperienceGain", "ExperienceGain", {}, {}};
strike::Hook levelUp{"Hero.OnLevelUp", "OnLevelUp", {}, {}};
strike::Hook skillUp{"Hero.OnSkillUp", "OnSkillUp", {}, {}};
strike::Hook killReward{"Enemy.KillReward", "KillReward", {}, {}};
strike::Hook counterChance{"Hero.CounterChance", "CounterChance", {}, {}};

std::int64_t addSaturated(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    // Two numbers overflow only when they have the same sign, so the sign of b alone tells which
    // limit was passed.
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT64_MAX : INT64_MIN;
    return out;
}

script::runtime::VarSlot* variable(ScriptObject& object, script::runtime::VarNameCache& cache, std::string_view name) {
    return script::runtime::cachedObjectVariable(object, cache, name);
}

// The exp of the first row of the level, 0 without one.
std::int64_t threshold(rules::RowView<rules::ExpLevelRow> rows, std::int64_t level, bool& found) {
    // Separates a missing row from a row whose exp is 0; climb jumps over the first but takes a
    // single step from the second.
    found = false;
    for (const rules::ExpLevelRow& row : rows)
        if (row.level == level) {
            found = true;
            return row.exp;
        }
    return 0;
}

// The level the loop climbs to from `level` with the total, and the points
// it grants. Levels without a row (threshold 0) are crossed in one jump to
// the next row's level, so the loop is bounded by the rows.
std::int64_t climb(std::int64_t level, std::int64_t total, std::int64_t& points) {
    const auto rows = rules::activeRules().view<rules::ExpLevelRow>();
    // The highest level with a row is the ceiling. Without rows it stays 0, so a hero at level 0
    // or above goes nowhere.
    std::int64_t top = 0;
    for (const rules::ExpLevelRow& row : rows) top = row.level > top ? row.level : top;
    points = 0;
    while (true) {
        bool found = false;
        // The total must exceed the threshold; reaching it exactly is not enough. With rows 1:100,
        // 2:300, 3:600 and a total of 350, level 1 climbs to 2 and then to 3, where the ceiling
        // ends the loop. At 5 points a level that grants 10.
        if (total <= threshold(rows, level, found) || level >= top) return level;
        // Starts from top, which has a row, so the scan can only bring it down to the nearest row
        // above. With rows 1, 5 and 9, level 2 jumps to 5 and is paid for three levels.
        std::int64_t next = top;
        if (!found)
            for (const rules::ExpLevelRow& row : rows)
                if (row.level > level && row.level < next) next = row.level;
        if (next <= level) next = level + 1;
        const std::int64_t steps = found ? 1 : next - level;
        const std::int64_t per = rules::ruleValue(rules::ValueKey::level_points, 5);
        std::int64_t gained = 0;
        // steps is at least 1 here, so the sign of per decides which limit an overflowing product
        // takes.
        if (__builtin_mul_overflow(steps, per, &gained)) gained = per > 0 ? INT64_MAX : INT64_MIN;
        points = addSaturated(points, gained);
        level = found ? level + 1 : next;
    }
}

}  // namespace

Result<bool> applyExperience(state::BattleState& battle, world::state::World& world, std::size_t index,
                             ScriptObject* weapon, bool missed) {
    if (index >= battle.fighters.size()) return false;
    state::FighterSlot& slot = battle.fighters[index];
    const bool had = slot.pending_exp > 0;
    // Other sides get the same answer but keep their pending_exp unchanged.
    if (!had || slot.side != state::kHeroSide || slot.object == nullptr) return had;
    ScriptObject& hero = *slot.object;

    static script::runtime::VarNameCache bonusName, experienceName, levelName;
    if (weapon != nullptr)
        slot.pending_exp = strike::saturate32(
            std::int64_t(slot.pending_exp) + immunity::slotAsInt(variable(*weapon, bonusName, "bonus_experience")));
    // The weapon's bonus is already in pending_exp by now; on a miss or for a gone fighter the sum
    // stays in the slot unbooked.
    if (missed || slot.gone) return true;

    std::int32_t amount = slot.pending_exp;
    if (strike::defines(hero, experienceGain)) {
        ScriptObject* hosts[] = {&hero};
        ScriptValue args[] = {ScriptValue::ofInt(0)};
        // The 0 in args is a placeholder that chainValue replaces with the amount. An error
        // returns before anything is booked, so pending_exp survives it.
        HV_TRY_ASSIGN(amount, strike::chainValue(battle, world, experienceGain, hosts, 1, args, 1, amount, &hero));
    }
    // A hook or a negative weapon bonus can bring the amount below 0; it must not take away
    // experience already earned. An amount of 0 still runs through the line, the text and the
    // level check.
    if (amount < 0) amount = 0;
    strike::logLine(battle, "  ", hero.name, ": + ", amount, " exp");
    slot.battle_exp = strike::saturate32(std::int64_t(slot.battle_exp) + amount);
    // Cleared as soon as battle_exp holds the amount, so an error from the text below cannot lead
    // a later call to add it a second time.
    slot.pending_exp = 0;
    HV_TRY(showCombatText(battle, hero, text::cat(amount, " ", classic::textById(kExpText, "exp")), CombatTextKind::exp_gain));

    script::runtime::VarSlot* experience = variable(hero, experienceName, "experience");
    const std::int64_t total = addSaturated(immunity::slotAsInt(experience), amount);
    immunity::storeNumberKeepingKind(experience, total);

    script::runtime::VarSlot* levelSlot = variable(hero, levelName, "level");
    std::int64_t points = 0;
    const std::int64_t level = climb(strike::saturate32(immunity::slotAsInt(levelSlot)), total, points);
    // The points, not the level, decide whether a level-up is booked: a climb that grants none
    // leaves the level variable alone and shows no text.
    if (points <= 0) return true;
    immunity::storeNumberKeepingKind(levelSlot, level);
    std::int32_t levelPoints = 0;
    if (hero.engine != nullptr) {
        // New points join those already on the hero, so the log line below gives the running
        // total, not the gain. It gives 0 for a hero without engine data.
        hero.engine->level_up_points = strike::saturate32(addSaturated(hero.engine->level_up_points, points));
        levelPoints = hero.engine->level_up_points;
    }
    HV_TRY(showCombatText(battle, hero, classic::textById(kLevelUpText, "Level up"), CombatTextKind::level_gain));
    strike::logLine(battle, "  ", hero.name, ": level ", level, ", points ", levelPoints);
    // Runs once with the final level, even when several levels were crossed, and after level and
    // points are stored, so a script reads the new values. Its answer is not used.
    if (strike::defines(hero, levelUp)) {
        const script::TraitMethod& method = script::runtime::hookMethod(levelUp.method, levelUp.full);
        ScriptObject* hosts[] = {&hero};
        ScriptValue args[] = {ScriptValue::ofInt(strike::saturate32(level))};
        HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, args, 1));
    }
    return true;
}

Result<std::int32_t> callKillReward(state::BattleState& battle, world::state::World& world, ScriptObject& dead,
                                    ScriptObject* killer, std::int32_t amount) {
    ScriptObject* hosts[] = {&dead};
    // chainValue writes the amount over the last argument; without a killer the script receives
    // nil.
    ScriptValue args[] = {strike::refOf(killer), ScriptValue::ofInt(0)};
    return strike::chainValue(battle, world, killReward, hosts, 1, args, 2, amount, &dead);
}

Result<std::int32_t> callCounterChance(state::BattleState& battle, world::state::World& world, ScriptObject& hero,
                                       ScriptObject* attacker, std::int32_t chance) {
    ScriptObject* hosts[] = {&hero};
    ScriptValue args[] = {strike::refOf(attacker), ScriptValue::ofInt(0)};
    return strike::chainValue(battle, world, counterChance, hosts, 1, args, 2, chance, &hero);
}

bool givesKillCredit(const state::FighterSlot& slot) {
    if (slot.object == nullptr || slot.side == state::kHeroSide) return false;
    if (slot.explodable != 0 || slot.movable != 0) return false;
    static script::runtime::TraitHookCache mark;
    // The mark is only looked for in the method set and not called, so defining it is enough.
    return !strike::definesName(*slot.object, mark, "NoKillCredit");
}

void addKillToTally(state::FighterSlot& killer, std::string_view name, std::int32_t classicId) {
    // Clamped so that a stored count above the room cannot take the loop past the array.
    const std::size_t count = killer.kill_tally_count < state::kKillTallyRoom ? killer.kill_tally_count : state::kKillTallyRoom;
    for (std::size_t i = 0; i < count; ++i) {
        state::KillTallyEntry& entry = killer.kill_tally[i];
        // Both id and name must match, ignoring case: two names sharing one id are tallied apart.
        if (entry.classic_id == classicId && entry.name.size() == name.size() && text::equalsNoCase(entry.name, name)) {
            entry.count = strike::saturate32(std::int64_t(entry.count) + 1);
            return;
        }
    }
    // A full tally still counts the kinds it holds, because the loop above comes first.
    if (count == state::kKillTallyRoom) return;
    killer.kill_tally[count] = {std::string(name), classicId, 1};
    killer.kill_tally_count = static_cast<std::uint8_t>(count + 1);
}

Status callSkillUp(world::state::World& world, ScriptObject& hero, ScriptObject* weapon, std::int32_t level) {
    // Makes the call without testing definesOnSkillUp, and passes on errors but not the answer.
    const script::TraitMethod& method = script::runtime::hookMethod(skillUp.method, skillUp.full);
    ScriptObject* hosts[] = {&hero};
    ScriptValue args[] = {strike::refOf(weapon), ScriptValue::ofInt(level)};
    HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, args, 2));
    return {};
}

// These wrappers let other code test for the hooks while the Hook objects, whose caches the test
// may fill, stay private to this file.
bool definesOnSkillUp(const ScriptObject& object) { return strike::defines(object, skillUp); }
bool definesCounterChance(const ScriptObject& object) { return strike::defines(object, counterChance); }
bool definesKillReward(const ScriptObject& object) { return strike::defines(object, killReward); }

}  // namespace halvren::battle
