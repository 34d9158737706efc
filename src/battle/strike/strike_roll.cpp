/*
 * Works out the result of one attack without changing any fighter's slot itself. Control runs
 * through numbered steps: the zone's tiles give a target, accuracy and three hooks give the
 * chance, and a draw against it decides the miss. A hit then gets its damage from skill, spread,
 * luck and rage. The early returns matter, because they also decide how many numbers are taken
 * from the shared generator; moving a draw changes the results that follow it.
 */
#include "battle/strike/strike_roll.h"

#include <array>
#include <cmath>

#include "base/program_random.h"
#include "battle/texts/battle_log.h"
#include "battle/texts/combat_texts.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/rules/attack_zone.h"
#include "battle/rules/weapon_class.h"
#include "battle/strike/hook_calls.h"
#include "classic/classic_texts.h"
#include "classic/object_row_cache.h"
#include "combat/strike_lookups.h"
#include "rules/rows/value_row.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using state::StrikeRoll;

// Usable tiles beyond this many are ignored, which lets the list live in a fixed array.
constexpr std::size_t kKeptTileRoom = 128;
constexpr std::int32_t kLuckText = 519;

struct Tile {
    std::int32_t x = 0, y = 0;
};

// An index past the flags counts as not blocked.
bool blocked(const state::BattleGrid& grid, std::size_t at) {
    return at < grid.flags.size() && (grid.flags[at] & state::kTileBlocked) != 0;
}

float floatVar(ScriptObject& object, script::runtime::VarNameCache& cache, std::string_view name) {
    const auto* slot = script::runtime::cachedObjectVariable(object, cache, name);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

std::int64_t intVar(ScriptObject& object, script::runtime::VarNameCache& cache, std::string_view name) {
    return immunity::slotAsInt(script::runtime::cachedObjectVariable(object, cache, name));
}

// The hero's weapon skill C: the level of its entry for the weapon times the step.
std::int64_t heroSkill(const ScriptObject& hero, std::int32_t weaponId, std::int32_t step) {
    if (hero.engine != nullptr)
        for (const world::state::WeaponSkill& skill : hero.engine->weaponSkills) {
            if (static_cast<std::int32_t>(skill.weaponClass) != weaponId) continue;
            // With a step of 10, level 3 gives 30. An entry below level 1 gives 100, while a hero
            // with no entry for the weapon gets the bare step.
            return skill.level >= 1 ? std::int64_t(skill.level) * step : 100;
        }
    return step;
}

// For a non-negative draw the result runs from 0 to 100 inclusive, which is 101 values.
std::int32_t draw101() { return programRandomDraw() % 101; }

}  // namespace

Result<StrikeRoll> rollStrike(state::BattleState& battle, world::state::World& world, std::uint16_t attackerIndex,
                              ScriptObject& weapon, const state::AimTile& aim) {
    static script::runtime::VarNameCache maxDamageName, accuracyName;
    if (attackerIndex >= battle.fighters.size() || battle.fighters[attackerIndex].object == nullptr)
        return StrikeRoll{0, 100, false, false, false};
    const state::FighterSlot& attacker = battle.fighters[attackerIndex];
    ScriptObject& striker = *attacker.object;

    // 1. Hit tiles and targets.
    const std::int32_t base = strike::saturate32(intVar(weapon, maxDamageName, "max_damage") * aim.percent / 100);
    StrikeRoll roll{base, 100, false, false, false};
    const rules::PatternRow* zone = immunity::attackZoneValue(weapon);
    // Without a usable zone the roll goes back as it was set up: base damage, chance 100, not
    // missed, nothing drawn.
    if (zone == nullptr || aim.variant >= rules::patternZoneCount) return roll;
    const auto offsets = zone->zones[aim.variant];
    std::array<Tile, kKeptTileRoom> kept;
    std::size_t keptCount = 0;
    const std::int64_t width = battle.grid.width, height = battle.grid.height;
    for (std::size_t i = 0; i < offsets.count && keptCount < kKeptTileRoom; ++i) {
        const std::int64_t x = std::int64_t(aim.x) + offsets[i].dx, y = std::int64_t(aim.y) + offsets[i].dy;
        // The bounds come first, so the index is only formed from coordinates inside the grid.
        if (x < 0 || y < 0 || x >= width || y >= height || blocked(battle.grid, std::size_t(y * width + x))) continue;
        kept[keptCount++] = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    }
    ScriptObject* target = nullptr;
    bool vetoed = false;
    for (std::size_t i = 0; i < keptCount; ++i) {
        const std::uint16_t occupant = state::occupantAt(battle.grid, kept[i].x, kept[i].y);
        if (occupant == state::kFreeTile || occupant == attackerIndex || occupant >= battle.fighters.size()) continue;
        ScriptObject* struck = battle.fighters[occupant].object;
        if (struck == nullptr) continue;
        // The scan goes on after a target is found, because a veto from any struck occupant spoils
        // the whole strike. The target itself is the first occupant in the order of the zone's
        // offsets.
        if (combat::callCanBeStruck(world, *struck, attacker.tileX, attacker.tileY)) vetoed = true;
        if (target == nullptr) target = struck;
    }
    if (target == nullptr) return roll;

    // 2. The roll switch.
    const immunity::WeaponClass weaponClass = immunity::lookupWeaponClass(immunity::classValue(weapon));
    // With the switch off, for a time bomb or during an explosion, nothing is drawn: damage stays
    // at the base and only a veto can miss.
    const bool switchOn = weaponClass.kind != rules::WeaponClassKind::time_bomb && !battle.exploding;
    const bool hero = attacker.side == state::kHeroSide;
    const bool enraged = attacker.rageTurns > 0;
    classic::HeroRowSet heroRows;
    if (hero) {
        const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, striker);
        heroRows = classic::pickHeroRows({who.className, who.name, who.classicId});
    }

    // 3. The engine's chance, in single precision.
    const float accuracy = floatVar(striker, accuracyName, "accuracy");
    const float footprint = static_cast<float>(script::runtime::footprintTilesValue(*target));
    // A larger footprint wins back part of the missing accuracy. At accuracy 60, one tile gives 1
    // * 40 * 0.1 + 60 = 64 and four tiles give 76.
    std::int64_t chance = strike::truncFloat(footprint * (100.0f - accuracy) * 0.1f + accuracy);
    // Rage halves the chance before the hero's row bonus is added, so the bonus itself is not
    // halved.
    if (enraged) chance = strike::truncFloat(static_cast<float>(chance) * 0.5f);
    std::int32_t c = strike::saturate32(std::int64_t(strike::saturate32(chance)) + heroRows.healHit);

    // 4. The chain.
    static strike::Hook weaponChance{"Weapon.HitChance", "HitChance", {}, {}};
    // Shares its bare name with the weapon's hook, so only the full name tells the two methods
    // apart. The hooks run weapon, striker, target, each starting from the previous result, and
    // the target has the last word.
    static strike::Hook fighterChance{"Fighter.HitChance", "HitChance", {}, {}};
    static strike::Hook beHit{"Fighter.ChanceToBeHit", "ChanceToBeHit", {}, {}};
    {
        ScriptObject* hosts[] = {&weapon};
        ScriptValue args[] = {strike::refOf(&striker), strike::refOf(target), ScriptValue::ofInt(0)};
        HV_TRY_ASSIGN(c, strike::chainValue(battle, world, weaponChance, hosts, 1, args, 3, c, &weapon));
    }
    {
        ScriptObject* hosts[] = {&striker};
        ScriptValue args[] = {strike::refOf(target), strike::refOf(&weapon), ScriptValue::ofInt(0)};
        HV_TRY_ASSIGN(c, strike::chainValue(battle, world, fighterChance, hosts, 1, args, 3, c, &striker));
    }
    {
        ScriptObject* hosts[] = {target};
        ScriptValue args[] = {strike::refOf(&striker), strike::refOf(&weapon), ScriptValue::ofInt(0)};
        HV_TRY_ASSIGN(c, strike::chainValue(battle, world, beHit, hosts, 1, args, 3, c, target));
    }
    // Stored before the miss roll, so a missed strike reports its chance too. The value is not
    // clamped to 0..100.
    roll.chance = c;
    roll.enraged = enraged;

    // 5. The miss roll.
    roll.missed = vetoed;
    // A chance of 64 misses on draws 65 to 100, and a chance of 100 cannot miss here. A veto does
    // not skip the draw.
    if (switchOn && weaponClass.rolls_to_hit && c < draw101()) roll.missed = true;
    if (!switchOn || roll.missed) return roll;

    // 6. The skill; 7. the spread; 8. luck and rage.
    std::int64_t damage = base;
    // A decoy skips skill, spread, luck and rage, but still receives the damage bonus of step 9.
    if (weaponClass.kind != rules::WeaponClassKind::decoy) {
        const std::int32_t step = rules::ruleValue(rules::ValueKey::skill_step, 10);
        const std::int64_t skill = hero ? heroSkill(striker, script::runtime::classicIdValue(weapon), step) : 100;
        const double r1 = draw101();
        const bool subtract = (programRandomDraw() & 1) != 0;
        // The eighth power keeps most spreads tiny: a draw of 50 gives about 0.004, 90 about 0.43,
        // and 100 gives 1.
        const double term = std::pow(r1, 8) / std::pow(100.0, 8);
        const double clamped = static_cast<double>(skill < 0 ? 0 : skill > 100 ? 100 : skill);
        double k = subtract ? clamped * 0.01 - term : clamped * 0.01 + term;
        // With k held to 0..1, damage lies between half the base and the full base. For base 40,
        // skill 30 and a draw of 90, adding gives k = 0.73 and damage 34; subtracting falls below
        // 0 and gives 20.
        k = k < 0 ? 0 : k > 1 ? 1 : k;
        damage = strike::truncFloat(static_cast<float>(double(base) * (k + 1) * 0.5));
        // Damage under 4 gets no luck check and takes no draws for it.
        if (hero && damage >= 4) {
            const auto* luckSlot = immunity::luckSlot(striker);
            const std::int64_t luck =
                luckSlot != nullptr ? strike::truncFloat(script::runtime::valueAsFloat(luckSlot->value)) : 0;
            // Both draws must fall below luck, and the second is made only if the first does. Luck
            // 50 therefore succeeds about one time in four.
            if (draw101() < luck && draw101() < luck) {
                roll.lucky = true;
                // The rule is in thousandths: 1200 multiplies by 1.2, turning 34 into 40 after
                // truncation.
                const float crit = static_cast<float>(rules::ruleValue(rules::ValueKey::crit_pm, 1200)) / 1000.0f;
                damage = strike::truncFloat(crit * static_cast<float>(damage));
            }
        }
        // Applied after luck, so the two multiply: at 2000 thousandths, 40 becomes 80.
        if (enraged) damage = damage * rules::ruleValue(rules::ValueKey::rage_pm, 2000) / 1000;
        damage = strike::saturate32(damage);
    }

    // 9. The damage bonus.
    if (heroRows.healDamage != 0) damage = strike::saturate32(damage + damage * heroRows.healDamage / 100);
    // The cast loses nothing, since every path to here leaves damage within 32 bits.
    roll.damage = static_cast<std::int32_t>(damage);

    // 10. The lucky-hit text.
    if (roll.lucky) HV_TRY(showCombatText(battle, striker, classic::textById(kLuckText, "Luck"), CombatTextKind::critical_hit));
    return roll;
}

}  // namespace halvren::battle
