/*
 * Resolves a class number to a WeaponClass by trying ever poorer sources: a full WeaponClass row,
 * then a Pattern row's name, then the built-in name. Callers can tell a full result by from_row,
 * since the other two leave the remaining fields at their defaults.
 */
#include "battle/rules/weapon_class.h"

#include "rules/rows/pattern_row.h"
#include "rules/rules.h"

namespace halvren::battle::immunity {

WeaponClass lookupWeaponClass(std::int32_t number) {
    const rules::Rules& active = rules::activeRules();
    for (const rules::WeaponClassRow& row : active.view<rules::WeaponClassRow>()) {
        if (row.classicId != number) continue;
        WeaponClass found;
        found.name = row.name;
        found.effects = row.effects;
        found.number = number;
        found.recharge = row.recharge;
        found.rolls_to_hit = row.rollsToHit;
        // Without hasEffect the optional stays empty, which keeps "no effect" apart from effect 0.
        if (row.hasEffect) found.effect = row.effect;
        found.ignites_soaked = row.ignitesSoaked;
        found.kind = row.kind;
        found.from_row = true;
        return found;
    }
    WeaponClass named;
    named.number = number;
    for (const rules::PatternRow& row : active.view<rules::PatternRow>()) {
        if (row.classicId != number) continue;
        if (!row.name.empty()) {
            named.name = row.name;
            return named;
        }
        // Only the first matching row counts: if it is nameless, later rows of that number are not
        // tried.
        break;
    }
    if (rules::projectMode()) rules::countClassicFallback();
    named.name = rules::builtinWeaponClassName(number);
    return named;
}

}  // namespace halvren::battle::immunity
