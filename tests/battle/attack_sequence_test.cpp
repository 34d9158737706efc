/*
 * Performs whole attacks in single calls and checks what each leaves behind: the varied roll, hit
 * points, log lines, recharge, ammunition, the weapon in hand, burning tiles and weapon skill. The
 * rig makes weapons of many classes for the wolf in slot 0, some with script hooks whose marks
 * show that they ran and in which order. Attacks draw from the program-wide random state, so a
 * test that depends on a draw seeds it just before the attack. The rules are program-wide as well
 * and are reset before each rig is built.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/program_random.h"
#include "battle/attack/attack_sequence.h"
#include "battle/attack/counterattack.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;
using state::AimTile;
using state::StrikeRoll;

// Weapons of the classes the sequence tells apart, and hooks that leave
// their marks on the owl's hit points.
constexpr const char* kAttackSource =
    "component Reload for weapon { fn RechargeTurns(user, turns) { return 4; } }\n"
    "component NoReload for weapon { fn RechargeTurns(user, turns) { return 0; } }\n"
    "component Fired for weapon { fn OnFired(user, tile) { fighter::SetHp(\"owl\", tile[0] * 10 + tile[1]); } }\n"
    "weapon gun { class = pistol; max_damage = 20; owner = \"wolf\"; place = 11; classic_id = 501; }\n"
    "weapon loaded_gun { class = pistol; max_damage = 20; owner = \"wolf\"; attach Reload(); attach Fired(); }\n"
    "weapon calm_gun { class = pistol; max_damage = 20; owner = \"wolf\"; attach NoReload(); }\n"
    "weapon knife { class = throwing_knife; max_damage = 9; owner = \"wolf\"; classic_id = 40; }\n"
    "weapon spare_knife { class = throwing_knife; max_damage = 9; owner = \"wolf\"; classic_id = 40; }\n"
    "weapon grenade { class = grenade; max_damage = 30; owner = \"wolf\"; }\n"
    "weapon napalm { class = napalm_launcher; max_damage = 10; owner = \"wolf\"; }\n"
    "weapon bomb { class = time_bomb; owner = \"wolf\"; }\n"
    "weapon lure { class = decoy; owner = \"wolf\"; }\n"
    "weapon keg { class = barrel_blast; max_damage = 10; owner = \"wolf\"; }\n"
    "item clip { classic_id = 77; owner = \"wolf\"; count = 3; }\n"
    "item stranger_clip { classic_id = 77; owner = \"fox\"; count = 3; }\n";

struct AttackRig : test::BattleRig {
    AttackRig() : BattleRig(true, true, kAttackSource) {
        for (const char* name : {"gun", "loaded_gun", "calm_gun", "knife", "spare_knife", "grenade", "napalm", "bomb", "lure",
                                 "keg"})
            make("weapon", name);
        make("item", "clip");
        make("item", "stranger_clip");
        // 77 is the classic_id of both clips, so only the owner decides which of them the gun can
        // spend.
        setInt("loaded_gun", "ammo", 77);
        // Only the first knife is set up this way; a test that throws the spare sets its ammo
        // itself.
        setInt("knife", "ammo", -1);
        // One counter for each square, found at y * 8 + x, so 48 entries cover six rows of eight.
        // The fox's square (1, 4) is entry 33.
        battle().fireTurns.assign(48, 0);
        battle().gasTurns.assign(48, 0);
        battle().fighters[0].weapon = &object("gun");
    }
    ScriptObject& weapon(std::string_view name) { return object(name); }
    void setInt(std::string_view name, std::string_view variable, std::int32_t value) {
        const auto id = script::internName(variable);
        ASSERT_TRUE(id);
        // A variable the object already has is changed in place; otherwise it is added as an int.
        // A failed ASSERT leaves only this helper, and the caller goes on.
        if (auto* slot = script::runtime::findObjectVariable(object(name), *id)) {
            slot->value = ScriptValue::ofInt(value);
            return;
        }
        ASSERT_TRUE(script::runtime::setObjectVar(object(name), variable, {ScriptValue::ofInt(value), VarKind::int_}));
    }
    // `roll` may be null, as for napalm and placed devices. When given, it is read for the blow
    // and written back with its damage varied.
    Status perform(std::uint16_t attacker, std::string_view weaponName, AimTile aim, StrikeRoll* roll) {
        return performAttack(battle(), *world, attacker, &object(weaponName), aim, roll, false);
    }
    // Moves a fighter's slot and its cells.
    void place(std::size_t index, std::int32_t x, std::int32_t y, std::uint8_t n) {
        state::FighterSlot& s = fighter(index);
        // The old square must be cleared while the slot still holds the old place and size. Done
        // after the move, the old cells would go on naming this fighter.
        state::clearGridSquare(battle().grid, s.tileX, s.tileY, s.footprint);
        s.tileX = x;
        s.tileY = y;
        s.footprint = n;
        state::fillGridCells(battle().grid, x, y, n, static_cast<std::uint16_t>(index));
    }
};

std::uint32_t nextDraw(std::uint32_t seed) {
    // Seeds twice, so the caller learns the next draw and the state still stands in front of it.
    programRandomSeed(seed);
    const std::uint32_t r = programRandomDraw();
    programRandomSeed(seed);
    return r;
}

// A seed whose next draw is r with r mod 4 = wanted.
std::uint32_t seedFor(std::uint32_t wanted) {
    // The remainder by 4 picks one of the four variations. The search also leaves the random state
    // at the seed it returns.
    for (std::uint32_t seed = 1;; ++seed)
        if (nextDraw(seed) % 4 == wanted) return seed;
}

TEST(PerformAttack, AHandedRollIsVariedByOneDrawOnEveryPath) {
    struct Case {
        const char* name;
        AimTile aim;
        std::int32_t damage;
        std::uint32_t mod;
        std::int32_t after;
    };
    // (6, 5) is empty: no draw but the variation's.
    const Case cases[] = {
        {"+10%", {6, 5, 0, 100}, 100, 0, 110},         {"-10%", {6, 5, 0, 100}, 100, 1, 90},
        {"+17%", {6, 5, 0, 100}, 100, 2, 117},         {"-17%", {6, 5, 0, 100}, 100, 3, 83},
        {"small +10%", {6, 5, 0, 100}, 7, 0, 7},       {"small -10%", {6, 5, 0, 100}, 7, 1, 7},
        {"small +17%", {6, 5, 0, 100}, 7, 2, 8},       {"small -17%", {6, 5, 0, 100}, 7, 3, 6},
        {"variant 4", {1, 4, 4, 100}, 100, 2, 117},    {"saturated", {6, 5, 0, 100}, INT32_MAX, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        AttackRig r;
        const std::uint32_t seed = seedFor(c.mod);
        StrikeRoll roll{c.damage, 60, true, false, false};
        // Seeded after the rig is built, so that nothing the setup draws can shift the variation.
        programRandomSeed(seed);
        ASSERT_TRUE(r.perform(0, "gun", c.aim, &roll)) << c.name;
        EXPECT_EQ(roll.damage, c.after) << c.name;
    }
    // With a victim the damage chain draws first; the variation's draw is the last.
    rules::resetRules();
    AttackRig r;
    StrikeRoll roll{100, 60, false, false, false};
    programRandomSeed(11);
    ASSERT_TRUE(r.perform(0, "gun", {1, 4, 0, 100}, &roll));
    // How many draws the damage chain takes is left open here, so each of the four variations of
    // 100 is accepted.
    EXPECT_TRUE(roll.damage == 110 || roll.damage == 90 || roll.damage == 117 || roll.damage == 83) << roll.damage;
}

TEST(PerformAttack, ZoneVictimsAndTheLogLine) {
    rules::resetRules();
    AttackRig r;
    // A grenade's 3 x 3 zone around (2, 1): the wolf (the attacker) at (1, 1),
    // the bear covering (3, 1) to (4, 2) and the fox moved to (2, 2).
    r.place(1, 3, 1, 2);
    // With this move the zone, x from 1 to 3 and y from 0 to 2, holds all three fighters.
    r.place(2, 2, 2, 1);
    StrikeRoll roll{6, 80, false, false, false};
    programRandomSeed(5);
    ASSERT_TRUE(r.perform(0, "grenade", {2, 1, 0, 100}, &roll));
    const std::string log = r.log();
    // The 100% comes from the aim and the 80% from the roll. One line is written for the whole
    // zone, naming the bear alone.
    EXPECT_NE(log.find("turn 4: wolf hits bear with grenade (100%, chance 80%): hit\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(" hits fox"), std::string::npos) << log;
    EXPECT_EQ(log.find(" hits wolf"), std::string::npos) << log;
    // The bear covers two zone tiles and is struck once; the fox, not named, takes the same blow.
    EXPECT_EQ(r.var("bear", "hp"), "14");
    EXPECT_NE(r.var("fox", "hp"), "5");
    // The attacker stands inside its own zone and is spared.
    EXPECT_EQ(r.var("wolf", "hp"), "10");
    // One first-struck mark, the bear's.
    ASSERT_TRUE(r.battle().first_struck.set);
    EXPECT_EQ(r.battle().first_struck.fighter, 1);
}

TEST(PerformAttack, AZoneVariantAboveThreeStillRechargesSpendsAndFires) {
    rules::resetRules();
    AttackRig r;
    StrikeRoll roll{10, 50, false, false, false};
    const std::uint32_t seed = 9;
    const std::uint32_t first = nextDraw(seed);
    (void)first;
    programRandomSeed(seed);
    // The fourth variant of the aim strikes nobody, yet everything around the strike still
    // happens: the recharge, the spent clip and the OnFired hook.
    ASSERT_TRUE(r.perform(0, "loaded_gun", {3, 2, 4, 100}, &roll));
    // Read before nextDraw is used below, because that helper seeds the state again.
    const std::uint32_t afterAttack = programRandomState();
    EXPECT_EQ(r.weapon("loaded_gun").engine->recharge_counter, 4);
    EXPECT_EQ(r.var("clip", "count"), "2");
    EXPECT_EQ(r.var("stranger_clip", "count"), "3");
    // The hook stores 3 * 10 + 2, so the number itself proves which tile it was given.
    EXPECT_EQ(r.var("owl", "hp"), "32");           // Weapon.OnFired saw [3, 2]
    // The whole log is compared: the recharge is settled before OnFired runs, and there is no line
    // for a hit.
    EXPECT_EQ(r.log(), "  RechargeTurns loaded_gun: 0 -> 4\n  owl: hp set 32\n");
    constexpr std::array<int, 4> kVariation{10, -10, 17, -17};
    // Ten percent of 10 is 1 and 17 percent is cut to 1, so the damage ends at 11 or 9.
    EXPECT_EQ(roll.damage, 10 + 10 * kVariation[nextDraw(seed) % 4] / 100);
    // Exactly one draw: the variation's.
    const std::uint32_t after = afterAttack;
    // Takes one draw from the same seed; an equal state means the attack took one as well.
    programRandomSeed(seed);
    (void)programRandomDraw();
    EXPECT_EQ(after, programRandomState());
}

TEST(PerformAttack, RechargeAndAmmunitionCases) {
    struct Case {
        const char* name;
        const char* weapon;
        std::int32_t counterBefore;
        std::int32_t counterAfter;
        const char* clipAfter;
    };
    // Only an answer above 0 is written to the counter. The guns without ammo leave the clip at 3,
    // and the loaded one takes one from it.
    const Case cases[] = {
        {"an answer of 0 keeps the counter", "calm_gun", 5, 5, "3"},
        {"the class's recharge of 0 keeps it", "gun", 2, 2, "3"},
        {"a chained answer sets it", "loaded_gun", 1, 4, "2"},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        AttackRig r;
        // Starts above 0, so a counter that was kept can be told from one overwritten with 0.
        r.weapon(c.weapon).engine->recharge_counter = c.counterBefore;
        StrikeRoll roll{1, 50, true, false, false};
        ASSERT_TRUE(r.perform(0, c.weapon, {1, 4, 0, 100}, &roll)) << c.name;
        EXPECT_EQ(r.weapon(c.weapon).engine->recharge_counter, c.counterAfter) << c.name;
        EXPECT_EQ(r.var("clip", "count"), c.clipAfter) << c.name;
    }
    // Ammunition the attacker does not own: no clip is spent and the attack happens.
    rules::resetRules();
    AttackRig r;
    // The bear now holds the wolf's gun, while the two clips of id 77 belong to the wolf and the
    // fox.
    r.fighter(1).weapon = &r.weapon("loaded_gun");
    StrikeRoll roll{1, 50, false, false, false};
    ASSERT_TRUE(r.perform(1, "loaded_gun", {1, 4, 0, 100}, &roll));
    EXPECT_EQ(r.var("stranger_clip", "count"), "3");
    EXPECT_EQ(r.var("clip", "count"), "3");
    EXPECT_NE(r.log().find("turn 4: bear hits fox with loaded_gun"), std::string::npos) << r.log();
}

TEST(PerformAttack, ASingleUseWeaponGivesWayToAnotherOfItsId) {
    rules::resetRules();
    AttackRig r;
    r.fighter(0).weapon = &r.weapon("knife");
    StrikeRoll roll{1, 50, true, false, false};
    ASSERT_TRUE(r.perform(0, "knife", {1, 4, 0, 100}, &roll));
    // The thrown knife is both disabled and made inactive, so it is out of play before the next
    // weapon is looked for.
    EXPECT_EQ(r.weapon("knife").engine->disabled, 1);
    EXPECT_EQ(r.weapon("knife").active, 0);
    // The two knives share classic_id 40, and that is how the spare is found.
    EXPECT_EQ(r.fighter(0).weapon, &r.weapon("spare_knife"));
    EXPECT_EQ(r.var("spare_knife", "place"), "11");  // a hero's is put in hand

    // The spare thrown too: no knife is left, and the slot falls back to the weapon choice.
    r.weapon("spare_knife").engine->disabled = 0;
    r.setInt("spare_knife", "ammo", -1);
    ASSERT_TRUE(r.perform(0, "spare_knife", {1, 4, 0, 100}, &roll));
    EXPECT_NE(r.fighter(0).weapon, &r.weapon("knife"));
    EXPECT_NE(r.fighter(0).weapon, &r.weapon("spare_knife"));
    // The weapon choice finds the spent knife still in hand; the slot is left without one.
    EXPECT_EQ(r.fighter(0).weapon, nullptr);
}

TEST(PerformAttack, NapalmSetsFireOnTheKeptTilesAndAlwaysLogs) {
    rules::resetRules();
    AttackRig r;
    // (40, 40) lies off the grid, so no tile is kept, but the line is still written with a count
    // of 0.
    ASSERT_TRUE(r.perform(0, "napalm", {40, 40, 0, 100}, nullptr));
    EXPECT_EQ(r.log(), "  fire on 0 tiles\n");
    // Set above what the napalm brings, so that a plain overwrite would show as a smaller number.
    r.battle().fireTurns[std::size_t(4) * 8 + 1] = 5;
    ASSERT_TRUE(r.perform(0, "napalm", {1, 4, 0, 100}, nullptr));
    EXPECT_EQ(r.battle().fireTurns[std::size_t(4) * 8 + 1], 5);  // the larger stays
    EXPECT_NE(r.log().find("  fire on 1 tiles\n"), std::string::npos) << r.log();
}

TEST(PerformAttack, AFullBattlePlacesNoDeviceAndUsesOnlyTheDecoyUp) {
    rules::resetRules();
    AttackRig r;
    while (r.battle().fighters.size() < state::kFighterCap) r.battle().fighters.push_back(r.fighter(3));
    // The list is filled to the cap with copies of slot 3, which leaves no room for a new fighter.
    // The bomb is then not placed and stays usable.
    ASSERT_TRUE(r.perform(0, "bomb", {6, 5, 0, 100}, nullptr));
    EXPECT_EQ(r.weapon("bomb").engine->disabled, 0);
    EXPECT_TRUE(r.battle().placed_devices.empty());
    // Put in hand so the test can see it leave the slot. Unlike the bomb, the decoy is disabled
    // although none was set up.
    r.fighter(0).weapon = &r.weapon("lure");
    ASSERT_TRUE(r.perform(0, "lure", {6, 5, 0, 100}, nullptr));
    EXPECT_EQ(r.weapon("lure").engine->disabled, 1);
    EXPECT_TRUE(r.battle().decoys.empty());
    EXPECT_NE(r.fighter(0).weapon, &r.weapon("lure"));
    EXPECT_EQ(r.battle().fighters.size(), state::kFighterCap);
    EXPECT_EQ(r.log(), "");
}

TEST(PerformAttack, WeaponSkillGrowsForAHeroThatHitAndGainedExperience) {
    struct Case {
        const char* name;
        std::uint16_t attacker;
        const char* weapon;
        bool missed;
        std::int32_t pending;
        std::vector<world::state::WeaponSkill> before;
        // A negative level means that no entry may exist after the attack. With level 0 the entry
        // is expected, unchanged.
        std::int32_t level, uses;  // after; level 0: no entry
    };
    // An entry in `before` holds the weapon's id, the level and the uses, and 501 is the gun's
    // classic_id. The attack adds one use, and the new count decides the level: the second use
    // lifts level 1 to 2, the 28th lifts 9 to 10.
    const Case cases[] = {
        {"a first use makes an entry", 0, "gun", false, 5, {}, 1, 1},
        {"the second use leaves level 1", 0, "gun", false, 5, {{501, 1, 1}}, 2, 2},
        {"level 9 rises at 28", 0, "gun", false, 5, {{501, 9, 27}}, 10, 28},
        {"level 10 needs a million", 0, "gun", false, 5, {{501, 10, 28}}, 10, 29},
        {"level 0 does not count", 0, "gun", false, 5, {{501, 0, 3}}, 0, 3},
        {"the first of two entries grows, as the roll reads it", 0, "gun", false, 5, {{501, 1, 1}, {501, 9, 27}}, 2, 2},
        {"a miss gains none", 0, "gun", true, 5, {}, -1, 0},
        {"a barrel gains none", 0, "keg", false, 5, {}, -1, 0},
        {"an enemy gains none", 1, "gun", false, 5, {}, -1, 0},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        AttackRig r;
        ScriptObject& who = *r.fighter(c.attacker).object;
        who.engine->weaponSkills = c.before;
        // Each row carries 5 points of pending experience, so a row without growth is held back by
        // something else: the miss, the barrel, the enemy's side or the level of 0.
        r.fighter(c.attacker).pending_exp = c.pending;
        r.fighter(c.attacker).weapon = &r.weapon(c.weapon);
        StrikeRoll roll{1, 50, c.missed, false, false};
        // Read from the object, since the keg has no classic_id in the source.
        const std::int32_t id = script::runtime::classicIdValue(r.weapon(c.weapon));
        ASSERT_TRUE(r.perform(c.attacker, c.weapon, {1, 4, 0, 100}, &roll)) << c.name;
        const world::state::WeaponSkill* entry = nullptr;
        // Keeps the first entry with the id. With two of them, only the first may have grown.
        for (const auto& skill : who.engine->weaponSkills)
            if (static_cast<std::int32_t>(skill.weaponClass) == id && entry == nullptr) entry = &skill;
        if (c.level < 0) {
            EXPECT_EQ(entry, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->level, c.level) << c.name;
        EXPECT_EQ(entry->points, c.uses) << c.name;
        // A new entry at level 1 is no rise, so a first use shows no text.
        const bool rose = c.before.empty() ? false : c.level > c.before[0].level;
        bool shown = false;
        // The text sits in a buffer with a length beside it, so only that many characters are
        // compared.
        for (const auto& text : r.battle().text_effects) shown = shown || std::string_view(text.text.data(), text.length) == "Weapon skill increased";
        EXPECT_EQ(shown, rose) << c.name;
    }
}

TEST(PerformAttack, TileStatesGiveBurnAndGasWithoutTheExtraTurn) {
    rules::resetRules();
    AttackRig r;
    // Fire and gas both lie on entry 33, the fox's own square, so one call has to give it both
    // states.
    r.battle().fireTurns[std::size_t(4) * 8 + 1] = 2;
    r.battle().gasTurns[std::size_t(4) * 8 + 1] = 1;
    r.battle().state_extension = true;
    applyTileStates(r.battle(), *r.world, 2);
    EXPECT_GT(r.fighter(2).burnTurns, 0);
    EXPECT_GT(r.fighter(2).gasTurns, 0);
    // The states are given without using up the flag, which must still be set afterwards.
    EXPECT_TRUE(r.battle().state_extension);
    const std::string log = r.log();
    // Compares places in the log: state 1 is written before state 3.
    EXPECT_LT(log.find("fox: state 1"), log.find("fox: state 3")) << log;
}

}  // namespace
}  // namespace halvren::battle
