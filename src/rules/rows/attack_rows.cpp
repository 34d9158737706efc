/*
 * Defines how attack rows for monsters and heroes are read, and builds the built-in ones at
 * compile time. Two field tables map row fields to struct offsets, two specs pair them with
 * defaults, and monsterAttackKind and heroAttackKind join each spec to its built-in array. The
 * arrays come from makeMonsterRows and makeHeroRows, whose local add fills the next slot and
 * returns it so that rarer members can be set afterwards. Delays are AdjustValues made by small
 * helpers from named values with fallbacks, a constant, or both. The last hero row doubles as the
 * fallback, so its position matters.
 */
#include "rules/rows/attack_rows.h"

#include <array>
#include <cstddef>
#include <stdexcept>

#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;
using M = MonsterAttackRow;
using H = HeroAttackRow;

// clang-format off
const FieldSpec kMonsterFields[] = {
    {"fighter", F::nameOrId, U::required, true, offsetof(M, fighter)},
    {"fighter_class", F::nameOrIdClass, U::defaulted, true, offsetof(M, fighter)},
    {"weapon", F::nameOrId, U::defaulted, true, offsetof(M, weapon)},
    {"weapon_class", F::nameOrIdClass, U::defaulted, true, offsetof(M, weapon)},
    {"note", F::string, U::note, false, offsetof(M, note)},
    {"anim", F::string, U::required, false, offsetof(M, anim)},
    {"hit_delay", F::adjust, U::required, false, offsetof(M, hitDelay)},
    {"after_delay", F::adjust, U::defaulted, false, offsetof(M, afterDelay)},
    {"second_delay", F::adjust, U::defaulted, false, offsetof(M, secondDelay)},
    {"linked_anim", F::string, U::defaulted, false, offsetof(M, linkedAnim)},
    {"flash_delay", F::adjust, U::optional, false, offsetof(M, flashDelay), offsetof(M, hasFlashDelay)},
    {"attack_zone", F::string, U::defaulted, false, offsetof(M, attackZone)},
    {"sound", F::string, U::defaulted, false, offsetof(M, sound)},
    {"effects_from", F::nameOrId, U::defaulted, false, offsetof(M, effectsFrom)},
    {"effects_from_class", F::nameOrIdClass, U::defaulted, false, offsetof(M, effectsFrom)},
    {"hit_from", F::nameOrId, U::defaulted, false, offsetof(M, hitFrom)},
    {"hit_from_class", F::nameOrIdClass, U::defaulted, false, offsetof(M, hitFrom)},
    {"launch_from", F::nameOrId, U::defaulted, false, offsetof(M, launchFrom)},
    {"launch_from_class", F::nameOrIdClass, U::defaulted, false, offsetof(M, launchFrom)},
    {"strike", F::nameOrId, U::defaulted, false, offsetof(M, strike)},
    {"strike_class", F::nameOrIdClass, U::defaulted, false, offsetof(M, strike)},
    {"flash_from", F::nameOrId, U::defaulted, false, offsetof(M, flashFrom)},
    {"flash_from_class", F::nameOrIdClass, U::defaulted, false, offsetof(M, flashFrom)},
    {"react_delay", F::count, U::defaulted, false, offsetof(M, reactDelay)},
    {"drop_delay", F::count, U::defaulted, false, offsetof(M, dropDelay)},
    {"lift_delay", F::count, U::defaulted, false, offsetof(M, liftDelay)},
    {"vanish_delay", F::count, U::defaulted, false, offsetof(M, vanishDelay)},
    {"max_damage", F::int32, U::defaulted, false, offsetof(M, maxDamage)},
    {"damage_kind", F::damageKind, U::defaulted, false, offsetof(M, damageKind)},
    {"recharge_turns", F::int32, U::defaulted, false, offsetof(M, rechargeTurns)},
    {"range", F::int32, U::defaulted, false, offsetof(M, range)},
    {"give", F::boolean, U::defaulted, false, offsetof(M, give)},
    {"gas", F::boolean, U::defaulted, false, offsetof(M, gas)},
};

// A field and its _class twin write the same member: weapon and weapon_class both land in weapon,
// through different readers. pre is the only optional field here, and hasPre records that it was
// given, which keeps a pre of zero apart from no pre at all.
const FieldSpec kHeroFields[] = {
    {"weapon", F::nameOrId, U::required, true, offsetof(H, weapon)},
    {"weapon_class", F::nameOrIdClass, U::defaulted, true, offsetof(H, weapon)},
    {"hero", F::nameOrId, U::defaulted, true, offsetof(H, hero)},
    {"hero_class", F::nameOrIdClass, U::defaulted, true, offsetof(H, hero)},
    {"anim", F::string, U::required, false, offsetof(H, anim)},
    {"wait", F::adjust, U::required, false, offsetof(H, wait)},
    {"extra", F::adjust, U::defaulted, false, offsetof(H, extra)},
    {"then", F::string, U::defaulted, false, offsetof(H, then)},
    {"after", F::adjust, U::defaulted, false, offsetof(H, after)},
    {"pre", F::adjust, U::optional, false, offsetof(H, pre), offsetof(H, hasPre)},
    {"note", F::string, U::note, false, offsetof(H, note)},
    {"until_end", F::boolean, U::defaulted, false, offsetof(H, untilEnd)},
};
// clang-format on

constexpr M kMonsterDefaults{};
constexpr H kHeroDefaults{};

// The spec knows the row type only by its size, alignment, defaults and field offsets, so a member
// added to the struct also needs an entry in the field table before a row can set it by name.
constexpr RowKindSpec kMonsterSpec{"MonsterAttack", sizeof(M), alignof(M), &kMonsterDefaults, kMonsterFields,
                               std::size(kMonsterFields)};
constexpr RowKindSpec kHeroSpec{"HeroAttack", sizeof(H), alignof(H), &kHeroDefaults, kHeroFields, std::size(kHeroFields)};

// A delay with no named part: num(30) sets only the constant.
constexpr AdjustValue num(std::int32_t constant) {
    AdjustValue v;
    v.constant = constant;
    return v;
}
// The fallback belongs to the named term and the constant is kept apart from it, so the order of
// the two numbers matters: adj("attack_headnail_delay1", 30, 13) stores fallback 30 and constant
// 13.
constexpr AdjustValue adj(std::string_view name, std::int32_t fallback, std::int32_t constant = 0) {
    AdjustValue v;
    v.first = {name, fallback, false, true};
    v.constant = constant;
    return v;
}
// Fills both named terms, each with its own fallback, and leaves the constant at the 0 that adj
// defaults to. The ladder_start rows below get fallbacks 0 and 20 this way.
constexpr AdjustValue adj2(std::string_view a, std::int32_t fa, std::string_view b, std::int32_t fb) {
    AdjustValue v = adj(a, fa);
    v.second = {b, fb, false, true};
    return v;
}
// Pass the fallback as a positive number: minus("wdelay_fist", 12) keeps 12 and turns on negated
// for the first term.
constexpr AdjustValue minus(std::string_view name, std::int32_t fallback) {
    AdjustValue v = adj(name, fallback);
    v.first.negated = true;
    return v;
}
// Leaves the name empty, so the built-in rows refer to fighters, weapons and heroes by number
// alone.
constexpr NameOrId id(std::int32_t n) { return {{}, n}; }

// These counts size the arrays and are compared with the number of rows added, so adding or
// removing a row means changing the count in the same edit.
constexpr std::size_t kMonsterCount = 52;
constexpr std::size_t kHeroCount = 45;

// Rows run from narrow to broad within a fighter: those for a given weapon come first and the
// weapon 0 row closes the group. Fighter 131, for example, lists weapons 1062 and 1063, then 0.
// Put a new weapon row above its fighter's 0 row to keep that order.
constexpr std::array<M, kMonsterCount> makeMonsterRows() {
    std::array<M, kMonsterCount> rows{};
    std::size_t n = 0;
    // Rows land in call order because n advances on each call. The returned reference points into
    // rows, so an assignment chained onto the call changes the stored row and not a copy; members
    // that nobody sets keep their defaults.
    auto add = [&](std::int32_t fighter, std::int32_t weapon, std::string_view note, std::string_view anim,
                   AdjustValue hit, AdjustValue after) -> M& {
        M& r = rows[n++];
        r.fighter = id(fighter);
        r.weapon = id(weapon);
        r.note = note;
        r.anim = anim;
        r.hitDelay = hit;
        r.afterDelay = after;
        return r;
    };
    constexpr std::string_view S = "short_attack", L = "long_attack";
    add(100, 57, "Jet Elmer, rockets", L, adj("attack_jetelmer_delay1", 43), num(30)).secondDelay = num(28);
    add(100, 0, "Jet Elmer, two hits", S, adj("attack_jetelmer_delay", 36), num(30)).secondDelay =
        adj("attack_jetelmer_scr", 12);
    {
        // The flash and hit delays share one name, and only the hit has the extra constant: both
        // fall back to 41, and the hit carries 10 on top. Setting flashDelay does not mark it as
        // given, so hasFlashDelay has to be set beside it.
        M& r = add(101, 67, "Garcia, chaingun", L, adj("garcia_attack_long_delay1", 41, 10), adj("sf_delay", 30, 20));
        r.flashDelay = adj("garcia_attack_long_delay1", 41);
        r.hasFlashDelay = true;
    }
    add(101, 0, "Garcia, short", S, num(45), adj("sf_delay", 30)).reactDelay = 20;
    add(102, 0, "Sphinx", S, adj("sphinx_attack_short_delay", 28), adj("sf_delay", 30)).reactDelay = 20;
    {
        M& r = add(105, 88, "Cutter Pill, claw", S, num(52), num(130));
        r.dropDelay = 50;
        r.liftDelay = 37;
    }
    add(105, 0, "Cutter Pill, bullet", L, num(35), num(0));
    add(106, 0, "RC-28", S, adj("rc28_attack_short_delay", 25), adj("sf_delay", 30));
    add(107, 91, "Fang, rocket", L, num(57), num(30));
    add(107, 0, "Fang, short", S, num(28), num(0));
    add(108, 0, "Hound", S, num(23), num(30));
    add(109, 0, "Siner", S, num(40), num(30));
    add(110, 1003, "Smoke Rider, gun", L, adj("attack_smokerider_shot_delay", 51), num(30));
    // This row and the next have the same animation and delays, and only this one links on to
    // long_attack. A timing change for the ladder attack therefore belongs in both.
    add(110, 1004, "Smoke Rider, the gunner's rocket", "ladder_start",
        adj2("attack_smokerider_shot2_delay", 0, "attack_smokerider_shot3_delay", 20), num(30))
        .linkedAnim = L;
    add(110, 0, "Smoke Rider, other weapons", "ladder_start",
        adj2("attack_smokerider_shot2_delay", 0, "attack_smokerider_shot3_delay", 20), num(30));
    add(113, 1006, "Grandma, poison spit", L, adj("attack_grandma_delay", 70), num(30));
    add(113, 0, "Grandma, short", S, adj("attack_grandma_delay", 70), num(30));
    add(114, 0, "Grandson", L, adj("attack_grandson_delay", 30), num(30));
    add(115, 0, "Judge", S, num(42), num(30));
    add(116, 0, "Judge's child", S, num(30), num(40));
    add(117, 0, "Shoggoth", S, adj("attack_shogoth_tail_delay", 30), num(0));
    {
        // The two saws need two delays: hitDelay holds fallback 30 and constant 13, secondDelay
        // fallback 5 and constant 32. strike holds the fighter's own number, as it does in every
        // later row that sets it.
        M& r = add(118, 0, "Headnail, two saws", S, adj("attack_headnail_delay1", 30, 13), num(5));
        r.secondDelay = adj("attack_headnail_delay4", 5, 32);
        r.strike = id(118);
    }
    add(119, 1021, "Medusa, mouth beam", S, adj("attack_medusa_s_delay", 47), adj("attack_medusa_s_timeout", 72))
        .strike = id(119);
    add(119, 0, "Medusa, current", L, adj("attack_medusa_l_delay", 32), num(50)).strike = id(119);
    add(120, 0, "Invisible", S, adj("attack_invisible_delay", 40), num(80)).vanishDelay = 40;
    add(121, 0, "Pain God", L, num(20), num(30)).strike = id(121);
    add(122, 0, "Harvester", S, adj("attack_harvester_delay", 32), num(30));
    add(123, 0, "Sister of Mercy", S, num(83), num(30));
    add(124, 1075, "Fatman, short", L, adj("attack_fatman_s_delay", 40), num(30));
    add(124, 0, "Fatman, shot", S, adj("attack_fatman_l_delay", 68), adj("attack_rifle_flash_timeout", 5, 30));
    add(125, 0, "Cripple", L, num(50), num(45));
    {
        // Follows the same split as the chaingun row of fighter 101: one shared name with fallback
        // 45, and a constant of 20 on the hit alone.
        M& r = add(126, 0, "Reverend Insect", L, adj("attack_revinsect_delay", 45, 20), num(64));
        r.flashDelay = adj("attack_revinsect_delay", 45);
        r.hasFlashDelay = true;
        r.strike = id(126);
    }
    add(127, 1071, "Stinger, flame", S, num(50), num(30)).strike = id(127);
    add(127, 0, "Stinger, ball", L, num(4), num(80)).strike = id(127);
    {
        M& r = add(128, 0, "Hornet", L, num(45), num(60));
        r.dropDelay = 30;
        r.liftDelay = 40;
    }
    add(129, 0, "Lilith", S, num(41), num(30));
    add(135, 0, "Lilith's child", S, num(41), num(30));
    add(130, 0, "Needle", S, num(43), num(30));
    add(131, 1062, "Guard, short", S, adj("attack_guard_1_delay", 45), num(30)).strike = id(131);
    {
        // Here the flash and the hit are separate constants, 43 and 48, with no shared name to
        // move them together. Shift both to keep the gap of 5.
        M& r = add(131, 1063, "Guard, eye beams", L, num(48), num(75));
        r.flashDelay = num(43);
        r.hasFlashDelay = true;
        r.strike = id(131);
    }
    add(131, 0, "Guard, attack_3", "attack_3", num(40), num(30)).strike = id(131);
    add(132, 1067, "Puppet, short", S, num(32), num(30));
    add(132, 0, "Puppet, shot", L, num(53), adj("attack_puppet_l_timeout", 16, 30));
    add(133, 0, "Squeaker", L, num(50), num(30)).strike = id(133);
    add(136, 1077, "Schizo, short", S, num(50), num(40)).strike = id(136);
    {
        // The only built-in row that sets gas. Its flash delay of 78 is far below the hit delay of
        // 176, and neither number follows the other when one is changed.
        M& r = add(136, 1078, "Schizo, gas", L, num(176), num(30));
        r.flashDelay = num(78);
        r.hasFlashDelay = true;
        r.strike = id(136);
        r.gas = true;
    }
    add(136, 0, "Schizo, shot", "attack_3", num(60), adj("attack_schizo_r_delay2", 35)).strike = id(136);
    add(137, 1057, "Lucy, short", S, num(35), num(30));
    add(137, 0, "Lucy, shot", L, num(74), adj("attack_rifle_flash_timeout", 5, 20));
    add(138, 0, "Incubus", L, num(15), num(90));
    add(139, 1073, "Messiah, short", S, num(50), num(30));
    add(139, 0, "Messiah, long", L, num(48), num(60));
    // Catches a count set too high. Since kMonsterRows is constexpr, reaching this throw stops the
    // build instead of failing at run time. One row too many stops it earlier, when rows[n++]
    // indexes past the end of the array.
    if (n != kMonsterCount) throw std::logic_error("built-in MonsterAttack rows miscounted");
    return rows;
}

// Weapon is the main key here and hero the second. Where a weapon has rows for particular heroes,
// its hero 0 row comes after them: weapon 34 lists heroes 24 and 29, then 0.
constexpr std::array<H, kHeroCount> makeHeroRows() {
    std::array<H, kHeroCount> rows{};
    std::size_t n = 0;
    auto add = [&](std::int32_t weapon, std::int32_t hero, std::string_view note, std::string_view anim,
                   AdjustValue wait, AdjustValue extra, AdjustValue after) -> H& {
        H& r = rows[n++];
        r.weapon = id(weapon);
        r.hero = id(hero);
        r.note = note;
        r.anim = anim;
        r.wait = wait;
        r.extra = extra;
        r.after = after;
        return r;
    };
    // Several rows share these values, so a change here reaches all of them: dart is the wait of
    // weapons 45, 49 and 50, and flash is the after of 49, 50, 98 and 1023.
    const AdjustValue zero = num(0);
    const AdjustValue fist = adj("attack_fist_hit_delay", 50);
    const AdjustValue baseball = adj("attack_baseball_hit_delay", 65);
    const AdjustValue grenade = adj("attack_grenade_start_delay", 37);
    const AdjustValue dart = adj("attack_dartgun_delay", 40);
    const AdjustValue flash = adj("attack_rifle_flash_timeout", 5);
    add(48, 0, "fist", "attack_boxing", fist, minus("wdelay_fist", 12), zero);
    add(70, 0, "fist", "attack_boxing", fist, minus("wdelay_fist", 12), zero);
    add(43, 0, "bayonet", "attack_butcher", adj("attack_bayonet_hit_delay", 22), adj("wdelay_bayonet", 10), zero);
    add(54, 0, "dagger", "attack_butcher", num(28), zero, zero);
    add(42, 0, "axe", "attack_axe", num(30), zero, zero);
    add(47, 0, "", "attack_axe", num(30), zero, zero);
    add(44, 0, "crowbar", "attack_baseball", baseball, minus("wdelay_baseball", 10), zero);
    add(76, 0, "bat", "attack_baseball", baseball, minus("wdelay_baseball", 10), zero);
    add(52, 0, "shocker", "attack_shocker", num(20), adj("wdelay_shocker", 30), zero);
    add(55, 0, "shocker, no shift", "attack_shocker", num(20), zero, zero);
    add(80, 0, "", "attack_syringe", num(30), zero, zero);
    add(40, 0, "throwing knife", "attack_knife", num(25), zero, zero);
    add(41, 0, "stone", "attack_stone", num(32), zero, zero);
    add(33, 0, "grenades", "attack_grenade", grenade, adj("wdelay_grenade", 36), zero);
    add(35, 0, "", "attack_grenade", grenade, adj("wdelay_grenade", 36), zero);
    add(1027, 0, "", "attack_grenade", grenade, adj("wdelay_grenade", 36), zero);
    // Hero 29 gets attack_molotov with a wait of 75, while the hero 0 row uses the stone's
    // animation and its wait of 32. Weapons 1030 and 1032 repeat this pair, so the three pairs
    // should be changed together.
    add(86, 29, "molotov, vodka, petrol", "attack_molotov", num(75), zero, zero);
    add(86, 0, "", "attack_stone", num(32), zero, zero);
    add(1030, 29, "", "attack_molotov", num(75), zero, zero);
    add(1030, 0, "", "attack_stone", num(32), zero, zero);
    add(1032, 29, "", "attack_molotov", num(75), zero, zero);
    add(1032, 0, "", "attack_stone", num(32), zero, zero);
    add(34, 24, "time bomb, decoy", "attack_timebomb", num(50), zero, zero);
    add(34, 29, "", "attack_timebomb", num(50), zero, zero);
    {
        // Outside heroes 24 and 29, the time bomb uses a pair of pickup animations, with then
        // naming the second one. All three delays are zero and untilEnd is set instead, which only
        // this row and its twin for weapon 1031 do.
        H& r = add(34, 0, "", "pickup_start", zero, zero, zero);
        r.then = "pickup_end";
        r.untilEnd = true;
    }
    add(1031, 24, "", "attack_timebomb", num(50), zero, zero);
    add(1031, 29, "", "attack_timebomb", num(50), zero, zero);
    {
        H& r = add(1031, 0, "", "pickup_start", zero, zero, zero);
        r.then = "pickup_end";
        r.untilEnd = true;
    }
    add(45, 0, "dartgun", "attack_gun", dart, zero, zero);
    add(46, 0, "flare gun", "attack_gun", num(35), zero, zero);
    add(49, 0, "pistol", "attack_gun", dart, adj("wdelay_pistol", 3), flash);
    add(50, 0, "revolver", "attack_gun", dart, zero, flash);
    add(98, 0, "rifle", "attack_sniper", num(59), num(35), flash);
    add(1023, 0, "shotgun", "attack_rifle", num(40), num(15), flash);
    add(1022, 0, "chaingun", "attack_chaingun", num(40), zero, adj("attack_chaingun_flash_timeout", 80));
    add(1024, 0, "rocket launcher", "attack_bazooka", num(47), zero, zero);
    add(1028, 0, "napalm launcher", "attack_bazooka", num(50), zero, zero);
    add(1026, 0, "flamethrower", "attack_flame", num(20), zero, zero);
    add(1025, 0, "nitrogen gun", "attack_flame", num(34), zero, adj("attack_nitro_timeout", 80));
    {
        // wait holds fallback 27 and constant 31. hasPre is set by hand for the same reason as
        // hasFlashDelay in the monster rows: storing pre alone leaves it unmarked.
        H& r = add(1029, 0, "ion rifle", "attack_ionrifle", adj("attack_ion_life", 27, 31), zero, num(14));
        r.pre = num(35);
        r.hasPre = true;
    }
    {
        // The 45 appears twice, as the constant inside wait and as pre, so the named part, 14 by
        // fallback, is what sets the two apart. Change both together to keep that relation.
        H& r = add(1037, 0, "blaster", "attack_blaster", adj("attack_blaster_delay2", 14, 45), zero, num(100));
        r.pre = num(45);
        r.hasPre = true;
    }
    // 1038 and 1039 play "ude_radio", 1040 "use_radio": the game's own names.
    add(1038, 0, "satellite", "ude_radio", zero, zero, zero);
    add(1039, 0, "", "ude_radio", zero, zero, zero);
    add(1040, 0, "", "use_radio", zero, zero, zero);
    // Has to stay the last add, because fallbackHeroAttackRow returns the final slot. A row placed
    // after it would pass the count check once kHeroCount is raised, and would silently become the
    // fallback.
    add(0, 0, "every other weapon", "attack_rifle", adj("attack_rifle_hit_delay", 59), zero, zero);
    if (n != kHeroCount) throw std::logic_error("built-in HeroAttack rows miscounted");
    return rows;
}

constexpr std::array<M, kMonsterCount> kMonsterRows = makeMonsterRows();
constexpr std::array<H, kHeroCount> kHeroRows = makeHeroRows();

}  // namespace

constexpr RowKindSpec monsterAttackKind = withBuiltins(kMonsterSpec, builtinList<kMonsterRows>),
                      heroAttackKind = withBuiltins(kHeroSpec, builtinList<kHeroRows>);

// The reference points into an array with static storage, so it stays valid for the whole run and
// callers need not copy the row. The result is the built-in row for weapon 0 and hero 0, with
// attack_rifle and a wait that falls back to 59.
const HeroAttackRow& fallbackHeroAttackRow() { return kHeroRows.back(); }

}  // namespace halvren::rules
