#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/program_random.h"
#include "battle/strike/damage_chain.h"
#include "battle/strike/experience.h"
#include "battle/strike/strike_roll.h"
#include "rules/rows/hero_rows.h"
#include "rules/rows/pattern_row.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "support/script_rig.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;
using state::AimTile;
using state::StrikeRoll;

// A pistol-class weapon (class 1: rolls to hit, its zone the aimed tile)
// of 20 damage whose light-armour percentage is 25, and a few components
// the edge cases attach.
constexpr const char* kStrikeSource =
    "component Wary for fighter { var int asked = 0; fn CanBeStruck(from_tile) { asked = asked + 1; return asked != 2; } }\n"
    "component Echo for fighter { fn HitChance(target, weapon, chance) { return chance; } }\n"
    "component Sloppy for fighter { fn HitChance(target, weapon, chance) { return 72.9; } }\n"
    "component Blind for fighter { fn HitChance(target, weapon, chance) { return -100; } }\n"
    "fighter boar { hp = 20; attach Wary(); }\n"
    "fighter lynx { accuracy = 50; attach Sloppy(); }\n"
    "fighter puma { accuracy = 50; attach Echo(); }\n"
    "fighter mole { accuracy = 50; attach Blind(); }\n"
    "component GuardZero for fighter { fn GuardDamage(attacker, weapon, amount) { return 0; } }\n"
    "component Striker for fighter { fn OnStrike(target, weapon, amount) { return amount + 1; } }\n"
    "component Doubler for fighter { fn OnHit(attacker, weapon, amount) { return amount * 2; } }\n"
    "component Probe for weapon { fn BaseDamage(user, target, amount) { return amount + 10; } }\n"
    "fighter gnu { hp = 30; attach GuardZero(); }\n"
    "fighter hawk { attach Striker(); }\n"
    "fighter elk { hp = 30; attach Doubler(); }\n"
    "component Stingy for fighter { fn ExperienceGain(amount) { return -10; } }\n"
    "fighter bat { level = 1; experience = 7; attach Stingy(); }\n"
    "weapon probe_gun { class = pistol; max_damage = 20; attach Probe(); }\n"
    "weapon gun { class = pistol; max_damage = 20; light_armor_pct = 25; owner = \"wolf\"; place = 11; }\n";

struct StrikeRig : test::BattleRig {
    StrikeRig() : BattleRig(true, true, kStrikeSource) {
        make("weapon", "gun");
        set("wolf", "accuracy", ScriptValue::ofFloat(50));
        set("wolf", "luck", ScriptValue::ofFloat(0));
        set("wolf", "experience", ScriptValue::ofInt(210));
        set("fox", "footprint_tiles", ScriptValue::ofInt(1));
        set("fox", "hp", ScriptValue::ofInt(40));
        set("fox", "max_hp", ScriptValue::ofInt(40));
        // The wolf stands west of the fox, which faces east, away from it.
        set("wolf", "x", ScriptValue::ofFloat(0));
        set("wolf", "y", ScriptValue::ofFloat(0));
        set("fox", "x", ScriptValue::ofFloat(100));
        set("fox", "y", ScriptValue::ofFloat(0));
        set("fox", "angle", ScriptValue::ofFloat(0));
    }
    void set(std::string_view name, std::string_view variable, ScriptValue value) {
        ScriptObject& o = object(name);
        const auto id = script::internName(variable);
        ASSERT_TRUE(id);
        if (auto* slot = script::runtime::findObjectVariable(o, *id)) {
            slot->value = value;
            return;
        }
        const VarKind kind = value.kind == script::ValueKind::float_ ? VarKind::float_ : VarKind::int_;
        ASSERT_TRUE(script::runtime::setObjectVar(o, variable, {value, kind}));
    }
    ScriptObject& gun() { return object("gun"); }
    StrikeRoll roll(AimTile aim) {
        auto rolled = rollStrike(battle(), *world, 0, gun(), aim);
        EXPECT_TRUE(rolled);
        return rolled ? *rolled : StrikeRoll{};
    }
};

std::uint32_t drawsSince(std::uint32_t seed) {
    std::uint32_t x = seed;
    for (std::uint32_t n = 0; n < 64; ++n) {
        if (x == programRandomState()) return n;
        x = randomStep(x);
    }
    return 99;
}

constexpr AimTile kAtFox{1, 4, 0, 100};

TEST(StrikeRoll, AWorkedHit) {
    rules::resetRules();
    StrikeRig r;
    programRandomSeed(1);
    // Base: 20 × 100 / 100 = 20. The zone keeps (1, 4), where the fox stands.
    // Chance: footprint 1 × (100 − 50) × 0.1 + 50 = 55; no hook.
    // Draw 1: 41 % 101 = 41; 55 < 41 is false: a hit.
    // Skill: the wolf has no skill entry for the gun: C = skill_step = 10.
    // Draw 2: 18467 % 101 = 85 = r1; draw 3: 6334 is even, the term is added.
    // t = 0.85^8 = 0.27249; k = 0.1 + 0.27249 = 0.37249; damage = 20 × 1.37249 × 0.5 = 13.72 → 13.
    // Draw 4 (a hero of damage 4 or more): 26500 % 101 = 38; 38 < luck 0 is false: not lucky.
    const StrikeRoll roll = r.roll(kAtFox);
    EXPECT_EQ(roll.damage, 13);
    EXPECT_EQ(roll.chance, 55);
    EXPECT_FALSE(roll.missed);
    EXPECT_FALSE(roll.lucky);
    EXPECT_FALSE(roll.enraged);
    EXPECT_EQ(drawsSince(1), 4u);
    EXPECT_EQ(r.log(), "");

    // The damage chain: armour 0 (light); amount 13. The fox faces away:
    // a = atan2(0, −100) = π, its angle 0, d = π ≥ 0.7125π: back bonus 4, amount 17.
    // Light armour keeps (100 − 25) × 17 / 100 = 12. The blow: 40 − 12 = 28, label 8+4.
    // Experience: lost 12 × 1.75 = 21 pending.
    ASSERT_TRUE(dealDamage(r.battle(), *r.world, 0, r.gun(), 2, roll.damage, roll.missed));
    EXPECT_EQ(r.var("fox", "hp"), "28");
    EXPECT_EQ(r.fighter(0).pending_exp, 21);
    EXPECT_EQ(r.fighter(2).lastAttacker.slot, 0);
    ASSERT_EQ(r.world->particle_groups.size(), 1u);
    EXPECT_TRUE(r.battle().first_struck.set);
    EXPECT_EQ(r.battle().first_struck.fighter, 2);
    // No counter roll for a hero's blow; the blood burst draws 3 × 15 + 1.
    EXPECT_EQ(drawsSince(1), 4u + 46u);

    // Experience: 210 + 21 = 231 > 220 (level 1's threshold): level 2, 5 points; 231 is not above 450.
    auto had = applyExperience(r.battle(), *r.world, 0, &r.gun(), false);
    ASSERT_TRUE(had);
    EXPECT_TRUE(*had);
    EXPECT_EQ(r.var("wolf", "experience"), "231");
    EXPECT_EQ(r.var("wolf", "level"), "2");
    EXPECT_EQ(r.object("wolf").engine->level_up_points, 5);
    EXPECT_EQ(r.fighter(0).battle_exp, 21);
    EXPECT_EQ(r.fighter(0).pending_exp, 0);
    EXPECT_EQ(r.log(),
              "  fox: -12 (label 8+4), left 28\n"
              "  wolf: + 21 exp\n"
              "  wolf: level 2, points 5\n");
    std::string texts;
    for (const auto& t : r.battle().text_effects) texts += std::string(t.shown()) + ";";
    EXPECT_EQ(texts, "8+4;21 exp;Level up;");
}

TEST(StrikeRoll, AWorkedMiss) {
    rules::resetRules();
    StrikeRig r;
    programRandomSeed(6);
    // Chance 55. Draw 1: 58 % 101 = 58; 55 < 58: missed. No spread, no luck draws.
    const StrikeRoll roll = r.roll(kAtFox);
    EXPECT_TRUE(roll.missed);
    EXPECT_EQ(roll.damage, 20);  // a miss carries the base
    EXPECT_EQ(roll.chance, 55);
    EXPECT_EQ(drawsSince(6), 1u);
    // The miss: the text "Miss"; draw 2: 6673 % 2 = 1, the name at 2 − 1 − 1 = 0 of
    // "miss01 miss02", queued 12 ticks ahead. Nothing else changes.
    ASSERT_TRUE(dealDamage(r.battle(), *r.world, 0, r.gun(), 2, roll.damage, roll.missed));
    EXPECT_EQ(drawsSince(6), 2u);
    ASSERT_EQ(r.world->delayed_sounds.size(), 1u);
    EXPECT_EQ(r.world->delayed_sounds[0].name, "miss01");
    EXPECT_EQ(r.world->delayed_sounds[0].countdown, 12u);
    EXPECT_EQ(r.world->delayed_sounds[0].positional, 1);
    ASSERT_EQ(r.battle().text_effects.size(), 1u);
    EXPECT_EQ(std::string(r.battle().text_effects[0].shown()), "Miss");
    EXPECT_EQ(r.var("fox", "hp"), "40");
    EXPECT_EQ(r.fighter(2).lastAttacker.flags[0], 0);
    // A missed strike books nothing and keeps nothing pending.
    EXPECT_EQ(applyExperience(r.battle(), *r.world, 0, &r.gun(), true).value(), false);
    EXPECT_EQ(r.log(), "");
}

TEST(StrikeRoll, AWorkedLuckyStrike) {
    rules::resetRules();
    StrikeRig r;
    r.set("wolf", "luck", ScriptValue::ofFloat(100));
    programRandomSeed(1);
    // As the worked hit to damage 13 (draws 1–3). Draw 4: 38 < 100, so draw 5:
    // 19169 % 101 = 80 < 100: lucky. Damage = 1200 / 1000 × 13 = 15.6 → 15.
    const StrikeRoll roll = r.roll(kAtFox);
    EXPECT_TRUE(roll.lucky);
    EXPECT_EQ(roll.damage, 15);
    EXPECT_EQ(drawsSince(1), 5u);
    ASSERT_EQ(r.battle().text_effects.size(), 1u);
    EXPECT_EQ(std::string(r.battle().text_effects[0].shown()), "Luck");
}

TEST(StrikeRoll, AWorkedEnragedStrike) {
    rules::resetRules();
    StrikeRig r;
    r.fighter(0).rageTurns = 2;
    programRandomSeed(26);
    // Chance: 55 × 0.5 = 27.5 → 27. Draw 1: 123 % 101 = 22; 27 < 22 is false: a hit.
    // Draw 2: 25034 % 101 = 87; draw 3: 26954 even, added. t = 0.87^8 = 0.32821;
    // damage = 20 × (1 + 0.1 + 0.32821) × 0.5 = 14.28 → 14. Draw 4: 5491 % 101 = 37,
    // not below luck 0. Rage: 14 × 2000 / 1000 = 28.
    const StrikeRoll roll = r.roll(kAtFox);
    EXPECT_TRUE(roll.enraged);
    EXPECT_FALSE(roll.lucky);
    EXPECT_EQ(roll.chance, 27);
    EXPECT_EQ(roll.damage, 28);
    EXPECT_EQ(drawsSince(26), 4u);
}

TEST(DamageChain, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(StrikeRig&)> setUp;
        std::uint16_t attacker, target;
        std::int32_t damage;
        const char* log;
        const char* targetHp;  // the target's hp afterwards
        std::int32_t pending;  // the attacker's pending experience
        bool counter = false;
        const char* weapon = "gun";
    };
    const auto explosive = [](std::int32_t k) {
        return [k](StrikeRig& r) {
            r.fighter(3).explodable = 1;
            r.set("gun", "damage_kind", ScriptValue::ofInt(k));
        };
    };
    const auto none = [](StrikeRig&) {};
    const auto counterSetUp = [](state::BattlePhase phase, std::uint32_t seed) {
        return [phase, seed](StrikeRig& r) {
            r.battle().phase = phase;
            r.set("wolf", "counter_attack", ScriptValue::ofInt(5));  // chance 5 × 10 = 50
            programRandomSeed(seed);
        };
    };
    // The worked hit's amount 13 unless said: +4 from behind, light armour keeps 75 %.
    const std::vector<Case> cases = {
        {"neutral ignores", none, 0, 3, 13, "", "2", 0},
        {"explosive on fire", explosive(1), 0, 3, 13, "  owl explodes\n", "2", 0},
        {"explosive on bullets", explosive(6), 0, 3, 13, "  owl explodes\n", "2", 0},
        {"explosive, plain kind", explosive(0), 0, 3, 13, "", "2", 0},
        {"negative roll enters BaseDamage as 0", none, 0, 2, -5,
         "  BaseDamage probe_gun: 0 -> 10\n  fox: -14 (label 10+4), left 26\n", "26", 24, false, "probe_gun"},
        {"side", [](StrikeRig& r) { r.set("fox", "angle", ScriptValue::ofFloat(1.5707964f)); }, 0, 2, 13,
         "  fox: -11 (label 9+2), left 29\n", "29", 19},
        {"front", [](StrikeRig& r) { r.set("fox", "angle", ScriptValue::ofFloat(3.1415927f)); }, 0, 2, 13,
         "  fox: -9 (label 9), left 31\n", "31", 15},
        {"guard 0 cancels the bonus", none, 0, 7, 13, "", "30", 0},
        {"hero armour 10 takes 8 to 0", [](StrikeRig& r) { r.set("wolf", "armor", ScriptValue::ofInt(10)); }, 2, 0, 8, "",
         "10", 0},
        {"armour class 3 keeps all", [](StrikeRig& r) { r.set("fox", "armor", ScriptValue::ofInt(3)); }, 0, 2, 13,
         "  fox: -17 (label 13+4), left 23\n", "23", 29},
        {"defending and frozen", [](StrikeRig& r) { r.fighter(2).defend = 1; r.fighter(2).freezeTurns = 2; }, 0, 2, 13,
         "  fox: -9 (label 5+4), left 31\n", "31", 15},
        {"OnStrike alone", none, 8, 2, 13, "  OnStrike hawk -> fox: 12 -> 13\n  fox: -13 (label 9+4), left 27\n", "27", 22},
        {"OnHit alone", none, 0, 9, 13, "  OnHit elk <- wolf: 9 -> 18\n  elk: -18 (label 18), left 12\n", "12", 31},
        {"Monitor", [](StrikeRig& r) {
             script::runtime::TraitHookCache cache;
             const std::uint32_t bit = script::runtime::hookBit(cache, "Monitor");
             r.object("fox").methodSet[bit / 64] |= std::uint64_t(1) << (bit % 64);
         }, 0, 2, 13, "  fox: -9 (label 9), left 31\n", "31", 15},
        // 5 health lost (8.75 -> 8) and a fifth of max_hp 40 (8).
        {"kill bonus", [](StrikeRig& r) { r.set("fox", "hp", ScriptValue::ofInt(5)); }, 0, 2, 13,
         "  fox: -12 (label 8+4), left -7\n  fox dies\n", "-7", 16},
        // The hit's blood burst draws 3 × 15 + 1 before the roll, which is the 47th draw.
        {"counter armed at roll 0", counterSetUp(state::BattlePhase::enemy, 3), 2, 0, 5, "  wolf: -5 (label 5), left 5\n", "5", 0, true},
        {"counter armed at roll 50", counterSetUp(state::BattlePhase::enemy, 186), 2, 0, 5, "  wolf: -5 (label 5), left 5\n", "5", 0, true},
        {"counter at roll 930 fails", counterSetUp(state::BattlePhase::enemy, 4), 2, 0, 5, "  wolf: -5 (label 5), left 5\n", "5", 0},
        {"counter at roll 71 fails", counterSetUp(state::BattlePhase::enemy, 2), 2, 0, 5, "  wolf: -5 (label 5), left 5\n", "5", 0},
        {"no counter in the player phase", counterSetUp(state::BattlePhase::player, 0), 2, 0, 5,
         "  wolf: -5 (label 5), left 5\n", "5", 0},
        {"no counter when attack_locked", [&](StrikeRig& r) {
             counterSetUp(state::BattlePhase::enemy, 0)(r);
             r.set("wolf", "attack_locked", ScriptValue::ofInt(1));
         }, 2, 0, 5, "  wolf: -5 (label 5), left 5\n", "5", 0},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        StrikeRig r;
        for (const char* extra : {"gnu", "hawk", "elk"}) r.make("fighter", extra);
        r.make("weapon", "probe_gun");
        r.slot("owl", state::kNeutralSide, 2, 2);  // 4: unused
        r.slot("owl", state::kNeutralSide, 2, 2);  // 5: unused
        r.slot("owl", state::kNeutralSide, 2, 2);  // 6: unused
        r.slot("gnu", state::kEnemySide, 6, 4);    // 7
        r.slot("hawk", state::kHeroSide, 0, 0);    // 8
        r.slot("elk", state::kEnemySide, 7, 5);    // 9
        programRandomSeed(1);
        c.setUp(r);
        const std::string targetName(r.fighter(c.target).object->name);
        ASSERT_TRUE(dealDamage(r.battle(), *r.world, c.attacker, r.object(c.weapon), c.target, c.damage, false)) << c.name;
        EXPECT_EQ(r.log(), c.log) << c.name;
        EXPECT_EQ(r.var(targetName, "hp"), c.targetHp) << c.name;
        EXPECT_EQ(r.fighter(c.attacker).pending_exp, c.pending) << c.name;
        EXPECT_EQ(r.fighter(c.target).counter_pending, c.counter) << c.name;
    }
}

TEST(DamageChain, AMonitorGetsNoLastAttackerNorBloodAndAGuardOfZeroReacts) {
    rules::resetRules();
    StrikeRig r;
    r.make("fighter", "gnu");
    r.slot("gnu", state::kEnemySide, 6, 4);  // 4
    ASSERT_TRUE(dealDamage(r.battle(), *r.world, 0, r.gun(), 4, 13, false));
    EXPECT_TRUE(r.world->particle_groups.empty());
    EXPECT_EQ(r.object("gnu").engine->reacting, 1);
    EXPECT_EQ(r.fighter(4).lastAttacker.slot, 0);

    script::runtime::TraitHookCache cache;
    const std::uint32_t bit = script::runtime::hookBit(cache, "Monitor");
    r.object("fox").methodSet[bit / 64] |= std::uint64_t(1) << (bit % 64);
    ASSERT_TRUE(dealDamage(r.battle(), *r.world, 0, r.gun(), 2, 13, false));
    EXPECT_EQ(r.var("fox", "hp"), "31");
    EXPECT_TRUE(r.world->particle_groups.empty());
    EXPECT_EQ(r.fighter(2).lastAttacker.flags[0], 0);
    EXPECT_FALSE(r.battle().first_struck.set);
}

TEST(DamageChain, AKillIsTalliedAndAnObstacleGivesNoCredit) {
    rules::resetRules();
    StrikeRig r;
    r.set("fox", "hp", ScriptValue::ofInt(1));
    ASSERT_TRUE(dealDamage(r.battle(), *r.world, 0, r.gun(), 2, 13, false));
    EXPECT_EQ(r.fighter(0).kill_tally_count, 1);
    EXPECT_EQ(r.fighter(0).kill_tally[0].count, 1);
    // Ten kinds are kept; an eleventh is not, a known one still counts.
    for (int i = 0; i < 12; ++i) addKillToTally(r.fighter(0), "kind" + std::to_string(i), i);
    EXPECT_EQ(r.fighter(0).kill_tally_count, 10);
    addKillToTally(r.fighter(0), "KIND3", 3);
    EXPECT_EQ(r.fighter(0).kill_tally[4].count, 2);
    state::FighterSlot crate;
    crate.object = &r.object("owl");
    crate.side = state::kEnemySide;
    EXPECT_TRUE(givesKillCredit(crate));
    crate.movable = 1;
    EXPECT_FALSE(givesKillCredit(crate));
    crate.movable = 0;
    crate.side = state::kHeroSide;
    EXPECT_FALSE(givesKillCredit(crate));
}

TEST(Experience, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(StrikeRig&)> setUp;
        std::size_t fighter;
        std::int32_t pending;
        const char* level;
        const char* experience;
        std::int32_t points;
        const char* log;
    };
    const auto hero = [](std::int64_t level, std::int64_t experience) {
        return [level, experience](StrikeRig& r) {
            r.set("wolf", "level", ScriptValue::ofInt(static_cast<std::int32_t>(level)));
            r.set("wolf", "experience", ScriptValue::ofInt(static_cast<std::int32_t>(experience)));
        };
    };
    const std::vector<Case> cases = {
        {"200 + 30 passes 220", hero(1, 200), 0, 30, "2", "230", 5, "  wolf: + 30 exp\n  wolf: level 2, points 5\n"},
        {"0 + 500 climbs two", hero(1, 0), 0, 500, "3", "500", 10, "  wolf: + 500 exp\n  wolf: level 3, points 10\n"},
        {"level 19 is the top", hero(19, 9000000), 0, 500, "19", "9000500", 0, "  wolf: + 500 exp\n"},
        // Levels -3 to -1 have no row (threshold 0): 4 levels up to 1, whose threshold 220 stops it.
        {"levels without rows", hero(-3, 0), 0, 1, "1", "1", 20, "  wolf: + 1 exp\n  wolf: level 1, points 20\n"},
        {"a gain of -10 counts 0", [](StrikeRig&) {}, 4, 9, "1", "7", 0, "  ExperienceGain bat: 9 -> -10\n  bat: + 0 exp\n"},
        {"float experience", [](StrikeRig& r) {
             auto* slot = script::runtime::findObjectVariable(r.object("wolf"), *script::lookupSymbol("experience"));
             slot->kind = VarKind::float_;
             slot->value = ScriptValue::ofFloat(200.0f);
         }, 0, 30, "2", "230", 5, "  wolf: + 30 exp\n  wolf: level 2, points 5\n"},
        {"text experience", [](StrikeRig& r) {
             auto* slot = script::runtime::findObjectVariable(r.object("wolf"), *script::lookupSymbol("experience"));
             slot->kind = VarKind::string;
             slot->value = ScriptValue::ofString(" 200 ");
         }, 0, 30, "2", "\" 200 \"", 5, "  wolf: + 30 exp\n  wolf: level 2, points 5\n"},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        StrikeRig r;
        r.make("fighter", "bat");
        r.slot("bat", state::kHeroSide, 0, 0);  // 4
        c.setUp(r);
        r.fighter(c.fighter).pending_exp = c.pending;
        auto had = applyExperience(r.battle(), *r.world, c.fighter, nullptr, false);
        ASSERT_TRUE(had) << c.name;
        EXPECT_TRUE(*had) << c.name;
        const std::string name(r.fighter(c.fighter).object->name);
        EXPECT_EQ(r.var(name, "level"), c.level) << c.name;
        EXPECT_EQ(r.var(name, "experience"), c.experience) << c.name;
        EXPECT_EQ(r.object(name).engine->level_up_points, c.points) << c.name;
        EXPECT_EQ(r.log(), c.log) << c.name;
        EXPECT_EQ(r.fighter(c.fighter).pending_exp, 0) << c.name;
        const auto* total = script::runtime::findObjectVariable(r.object(name), *script::lookupSymbol("experience"));
        EXPECT_EQ(total->value.kind == script::ValueKind::float_, c.name == std::string("float experience")) << c.name;
    }
    // An enemy keeps its pending experience and reports it.
    rules::resetRules();
    StrikeRig r;
    r.fighter(2).pending_exp = 10;
    EXPECT_TRUE(applyExperience(r.battle(), *r.world, 2, &r.gun(), false).value());
    EXPECT_EQ(r.fighter(2).pending_exp, 10);
    EXPECT_EQ(r.log(), "");
}

// The built-in rows with a few of a test's own in front.
struct TestRows {
    std::vector<rules::PatternRow> patterns;
    std::vector<rules::HealBonusRow> heal;
    void install() {
        rules::Rules record = rules::builtinRules();
        for (const rules::PatternRow& row : rules::builtinRules().view<rules::PatternRow>()) patterns.push_back(row);
        record.slots[std::size_t(rules::RuleSlot::Pattern)] = {patterns.data(), patterns.size()};
        if (!heal.empty()) record.slots[std::size_t(rules::RuleSlot::HealBonus)] = {heal.data(), heal.size()};
        ASSERT_TRUE(rules::installRules(record));
        rules::setProjectMode(true);
    }
};

constexpr rules::PatternOffset kThreeTiles[] = {{0, 0}, {1, 0}, {0, 1}};

TEST(StrikeRoll, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(StrikeRig&)> setUp;
        std::uint16_t attacker;
        AimTile aim;
        std::uint32_t seed;
        StrikeRoll expected;
        std::uint32_t draws;
        std::string log;
    };
    const auto weaponClass = [](std::int32_t number) {
        return [number](StrikeRig& r) { r.set("gun", "class", ScriptValue::ofInt(number)); };
    };
    const auto none = [](StrikeRig&) {};
    const std::vector<Case> cases = {
        // No Pattern row, no tile inside the grid, no occupant: the base, chance 100, nothing drawn or asked.
        {"no pattern", weaponClass(99), 0, kAtFox, 1, {20, 100, false, false, false}, 0, ""},
        {"off the grid", none, 0, {-1, 0, 0, 100}, 1, {20, 100, false, false, false}, 0, ""},
        {"a variant past 3", none, 0, {1, 4, 4, 100}, 1, {20, 100, false, false, false}, 0, ""},
        {"free tiles", none, 0, {0, 0, 0, 50}, 1, {10, 100, false, false, false}, 0, ""},
        // A hook answering its input writes nothing; 72.9 becomes 72 in the trace.
        {"echo", none, 5, kAtFox, 1, {13, 55, false, false, false}, 4, ""},
        {"float answer", none, 4, kAtFox, 1, {13, 72, false, false, false}, 4, "  HitChance lynx: 55 -> 72\n"},
        // Without rolls_to_hit (the shocker) a chance of -100 still hits: draws 41 (r1), 18467 odd
        // (subtracted), k = 0.1 - 0.41^8, damage 10.99 -> 10, and the luck draw. The pistol misses.
        {"no rolls_to_hit", weaponClass(24), 6, kAtFox, 1, {10, -100, false, false, false}, 3,
         "  HitChance mole: 55 -> -100\n"},
        {"rolls_to_hit", none, 6, kAtFox, 1, {20, -100, true, false, false}, 1, "  HitChance mole: 55 -> -100\n"},
        // A time bomb never draws and carries the base, even for a hero with a damage bonus.
        {"time_bomb", weaponClass(9), 0, kAtFox, 1, {20, 55, false, false, false}, 0, ""},
        // A decoy takes no spread, luck or rage, but the hero's damage bonus (50 %).
        {"decoy", weaponClass(18), 0, kAtFox, 1, {30, 55, false, false, false}, 0, ""},
        // An enemy: C = 100, no luck draws (luck 100 all the same). Draws 41 (hit), 85, 6334 even: k = 1, the base.
        {"enemy", [](StrikeRig& r) { r.set("fox", "luck", ScriptValue::ofFloat(100)); r.set("fox", "accuracy", ScriptValue::ofFloat(50)); },
         2, {1, 1, 0, 100}, 1, {20, 50, false, false, false}, 3, ""},
        // Damage 3 after the spread takes no luck draws, whatever the luck.
        {"damage of 3", [](StrikeRig& r) { r.set("gun", "max_damage", ScriptValue::ofInt(5)); r.set("wolf", "luck", ScriptValue::ofFloat(100)); },
         0, kAtFox, 1, {3, 55, false, false, false}, 3, ""},
        // Rage after luck: 13 × 1.2 = 15, then × 2 = 30; the chance halves to 27 (draw 41 > 27 misses at seed 1, so seed 26).
        {"rage after luck", [](StrikeRig& r) { r.set("wolf", "luck", ScriptValue::ofFloat(100)); r.fighter(0).rageTurns = 1; },
         0, kAtFox, 26, {32, 27, false, true, true}, 5, ""},
        // A level-0 skill entry rolls as C = 100: draws 41, 85, even: k = 1, damage 20; luck draw 38.
        {"level-0 entry", [](StrikeRig& r) { r.object("wolf").engine->weaponSkills.push_back({0, 0, 0}); },
         0, kAtFox, 1, {20, 55, false, false, false}, 4, ""},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        StrikeRig r;
        TestRows rows;
        rules::HealBonusRow bonus;
        bonus.healer.name = "wolf";
        bonus.damage = c.name == std::string("decoy") || c.name == std::string("time_bomb") ? 50 : 0;
        rows.heal.push_back(bonus);
        rows.install();
        for (const char* extra : {"lynx", "puma", "mole"}) r.make("fighter", extra);
        r.slot("lynx", state::kHeroSide, 0, 0);   // 4
        r.slot("puma", state::kHeroSide, 0, 0);   // 5
        r.slot("mole", state::kHeroSide, 0, 0);   // 6
        r.battle().grid.cells.assign(r.battle().grid.cells.size(), state::kFreeTile);
        for (std::size_t i = 0; i < 3; ++i)
            state::fillGridCells(r.battle().grid, r.fighter(i).tileX, r.fighter(i).tileY, 1, std::uint16_t(i));
        c.setUp(r);
        programRandomSeed(c.seed);
        auto rolled = rollStrike(r.battle(), *r.world, c.attacker, r.gun(), c.aim);
        ASSERT_TRUE(rolled) << c.name;
        EXPECT_EQ(rolled->damage, c.expected.damage) << c.name;
        EXPECT_EQ(rolled->chance, c.expected.chance) << c.name;
        EXPECT_EQ(rolled->missed, c.expected.missed) << c.name;
        EXPECT_EQ(rolled->lucky, c.expected.lucky) << c.name;
        EXPECT_EQ(rolled->enraged, c.expected.enraged) << c.name;
        EXPECT_EQ(drawsSince(c.seed), c.draws) << c.name;
        EXPECT_EQ(r.log(), c.log) << c.name;
    }
}

// A fighter on three hit tiles is asked three times; its one false vetoes the strike.
TEST(StrikeRoll, EveryTileOfAFighterIsAskedAndOneVetoMisses) {
    rules::resetRules();
    StrikeRig r;
    TestRows rows;
    rules::PatternRow wide;
    wide.name = "wide";
    wide.classicId = 300;
    wide.zones[0] = {const_cast<rules::PatternOffset*>(kThreeTiles), 3};
    rows.patterns.push_back(wide);
    rows.install();
    r.set("gun", "class", ScriptValue::ofInt(300));
    r.make("fighter", "boar");
    r.slot("boar", state::kEnemySide, 5, 3);
    r.fighter(4).footprint = 2;
    state::fillGridCells(r.battle().grid, 5, 3, 2, 4);
    programRandomSeed(1);
    // Chance 50 (the boar has no footprint_tiles). Class 300 has no WeaponClass row, so no
    // rolls_to_hit and no miss draw: only the veto misses, and a miss takes no spread.
    auto rolled = rollStrike(r.battle(), *r.world, 0, r.gun(), {5, 3, 0, 100});
    ASSERT_TRUE(rolled);
    EXPECT_TRUE(rolled->missed);
    EXPECT_EQ(rolled->chance, 50);
    EXPECT_EQ(drawsSince(1), 0u);
    ScriptObject* wary = r.object("boar").components.front();
    EXPECT_EQ(test::valueString(script::runtime::findObjectVariable(*wary, *script::lookupSymbol("asked"))->value), "3");
}

}  // namespace
}  // namespace halvren::battle
