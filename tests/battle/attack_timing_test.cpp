// The attack's timing: a weapon-timed fighter, the MonsterAttack and
// HeroAttack rows, the weapon's overrides, the two delay readings and the
// animations an attack starts.
#include <gtest/gtest.h>

#include <string>

#include "app/config/tuning.h"
#include "base/program_state.h"
#include "battle/attack/attack_timing.h"
#include "classic/entity_table.h"
#include "rules/adjust_value.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "support/battle_rig.h"
#include "script/symbols.h"
#include "support/row_calls.h"

namespace halvren::battle {
namespace {

using script::runtime::ScriptObject;

// All weapons but the stick share the id 7001, so a row keyed by that id fits each of them and
// differences in the result come from the variables that SetUp gives them. The stick's 7002 lets
// tests ask for a weapon that such rows do not match.
constexpr const char* kObjects =
    "fighter drone { }\n"
    "fighter hawk { }\n"
    "weapon plain { classic_id = 7001; }\n"
    "weapon longgun { classic_id = 7001; }\n"
    "weapon quiet { classic_id = 7001; }\n"
    "weapon sour { classic_id = 7001; }\n"
    "weapon tuned { classic_id = 7001; }\n"
    "weapon named { classic_id = 7001; }\n"
    "weapon stick { classic_id = 7002; }\n"
    "actor rider1 { }\n"
    "actor rider2 { }\n"
    "actor rider3 { }\n";

// Gives each test a fresh rig with weapons that differ in one group of overrides each. The tests
// load rows as text, choose the project mode and compare the timing that plan returns. Tunables,
// rules and the project mode are program-wide, which is why the fixture resets state on both sides
// of a test.
class AttackTiming : public ::testing::Test {
protected:
    // The program state is reset before the rig is built, so nothing from an earlier test reaches
    // the new objects.
    void SetUp() override {
        resetProgramState();
        rig = std::make_unique<test::BattleRig>(true, true, kObjects);
        for (const char* name : {"drone", "hawk"}) rig->make("fighter", name);
        for (const char* name : {"plain", "longgun", "quiet", "sour", "tuned", "named", "stick"}) rig->make("weapon", name);
        for (const char* name : {"rider1", "rider2", "rider3"}) rig->make("actor", name);
        using V = script::ScriptValue;
        // This class makes the drone weapon-timed: its timing comes from the weapon's variables
        // and needs no attack row.
        rig->setVar("drone", "battle_class", V::ofInt(100));
        rig->setVar("longgun", "long_attack", V::ofInt(1));
        rig->setVar("longgun", "attackeffectdelay", V::ofInt(22));
        // Quiet and sour probe the edges of the overrides: an after_delay of exactly 0, and values
        // below 0 for both after_delay and hit_delay.
        rig->setVar("quiet", "after_delay", V::ofInt(0));
        rig->setVar("sour", "after_delay", V::ofInt(-5));
        rig->setVar("sour", "hit_delay", V::ofInt(-2));
        rig->setVar("tuned", "attack_anim", V::ofString("zap"));
        rig->setVar("tuned", "hit_delay", V::ofInt(9));
        rig->setVar("tuned", "second_delay", V::ofInt(4));
        rig->setVar("tuned", "react_delay", V::ofInt(3));
        rig->setVar("tuned", "flash_delay", V::ofFloat(6.8f));  // a float reads truncated
        rig->setVar("tuned", "after_delay", V::ofString(" 12 "));  // a text reads as its number
    }
    // Takes things down in the reverse order of SetUp, the rig before the program state. Tunables
    // go too, since several tests set them and a leftover would change the delays of the next one.
    void TearDown() override {
        rig.reset();
        config::clearTunables();
        resetProgramState();
    }

    // Replaces all rules with the rows in the text. They are dispatched and installed in project
    // mode even when the test wants the other mode, which is switched on only at the end, so the
    // same rows can be read both ways. The order of the rows is kept and matters, because a later
    // row can replace an equal one. The return type is void because the ASSERT macros leave the
    // function with a plain return.
    static void load(std::string_view text, bool project = true) {
        rules::resetRules();
        rules::setProjectMode(true);
        for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), text))
            ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
        ASSERT_TRUE(rules::installBuiltRows());
        ASSERT_TRUE(classic::installEntityTable({}));
        rules::setProjectMode(project);
    }

    battle::AttackTiming plan(std::string_view fighter, std::string_view weapon) {
        return planAttackTiming(*rig->world, rig->object(fighter), &rig->object(weapon));
    }

    // Held by pointer so that SetUp can build it after the state reset and TearDown can destroy it
    // before the next one.
    std::unique_ptr<test::BattleRig> rig;
};

// Starts from the defaults, a short_attack with a hit delay of 15 and an after delay of 30, and
// lets each weapon change them. The longgun's flag swaps the animation and its attackeffectdelay
// of 22 becomes the hit delay. Sour keeps 15 because its hit_delay of -2 is not above 0, but its
// after_delay of -5 counts as 0.
TEST_F(AttackTiming, AWeaponTimedFighterTakesItsWeaponsVariables) {
    struct Case {
        const char* weapon;
        const char* anim;
        std::int32_t hit, after, second, react, flash;
        bool hasFlash;
    };
    const Case cases[] = {
        {"plain", "short_attack", 15, 30, 0, 0, 0, false},
        {"longgun", "long_attack", 22, 30, 0, 0, 0, false},
        // A present after_delay stands, at 0 or below as 0; the other
        // overrides need a value above 0.
        {"quiet", "short_attack", 15, 0, 0, 0, 0, false},
        {"sour", "short_attack", 15, 0, 0, 0, 0, false},
        {"tuned", "zap", 9, 12, 4, 3, 6, true},
    };
    // A weapon-timed fighter reads its weapon the same way in both modes, so one table serves for
    // the two runs.
    for (const bool project : {true, false}) {
        rules::setProjectMode(project);
        for (const Case& c : cases) {
            const battle::AttackTiming t = plan("drone", c.weapon);
            SCOPED_TRACE(std::string(c.weapon) + (project ? " in a project" : " outside"));
            EXPECT_TRUE(t.monster_form);
            EXPECT_EQ(t.anim, c.anim);
            EXPECT_EQ(t.hit_delay, c.hit);
            EXPECT_EQ(t.after_delay, c.after);
            EXPECT_EQ(t.second_delay, c.second);
            EXPECT_EQ(t.react_delay, c.react);
            EXPECT_EQ(t.flash_delay, c.flash);
            EXPECT_EQ(t.has_flash, c.hasFlash);
            EXPECT_EQ(t.vanish_delay, 0);
            EXPECT_FALSE(t.lift.active);
            EXPECT_FALSE(t.gas);
            EXPECT_TRUE(t.linked_anim.empty());
        }
    }
    // Without a weapon the fighter still gets the defaults.
    const battle::AttackTiming none = planAttackTiming(*rig->world, rig->object("drone"), nullptr);
    EXPECT_EQ(none.anim, "short_attack");
    EXPECT_EQ(none.hit_delay, 15);
}

TEST_F(AttackTiming, MonsterAttackRowsGiveTheMonsterForm) {
    // The fox's row fills nearly every field, each delay with its own number, so that a mixed-up
    // field shows. The bear's row names no weapon and therefore fits the stick as well.
    load("MonsterAttack(fighter = \"fox\", weapon = 7001, anim = \"bite\", hit_delay = 5, after_delay = 8, "
         "second_delay = 6, linked_anim = \"tail\", flash_delay = 3, react_delay = 2, lift_delay = 7, drop_delay = 9, "
         "vanish_delay = 4, gas = true);\n"
         "MonsterAttack(fighter = \"bear\", anim = \"claw\", hit_delay = 10 - adjust(\"claw_less\", 30), drop_delay = 20);\n");
    const battle::AttackTiming fox = plan("fox", "plain");
    EXPECT_TRUE(fox.monster_form);
    EXPECT_EQ(fox.anim, "bite");
    EXPECT_EQ(fox.linked_anim, "tail");
    EXPECT_EQ(fox.hit_delay, 5);
    EXPECT_EQ(fox.after_delay, 8);
    EXPECT_EQ(fox.second_delay, 6);
    EXPECT_EQ(fox.react_delay, 2);
    EXPECT_EQ(fox.flash_delay, 3);
    EXPECT_TRUE(fox.has_flash);
    EXPECT_EQ(fox.vanish_delay, 4);
    EXPECT_TRUE(fox.gas);
    EXPECT_TRUE(fox.lift.active);
    EXPECT_EQ(fox.lift.point, "hand");
    // The row gives neither the height nor the point of the lift, so both are filled in by the
    // planner; the row supplies just the two delays below.
    EXPECT_EQ(fox.lift.height, -400.0f);
    EXPECT_EQ(fox.lift.tick, 7);
    EXPECT_EQ(fox.lift.drop_delay, 9);

    // In a project the weapon's variables override the row; the lift, the
    // linked animation, the vanish delay and the gas stay.
    const battle::AttackTiming tuned = plan("fox", "tuned");
    EXPECT_EQ(tuned.anim, "zap");
    EXPECT_EQ(tuned.hit_delay, 9);
    EXPECT_EQ(tuned.after_delay, 12);
    EXPECT_EQ(tuned.second_delay, 4);
    EXPECT_EQ(tuned.react_delay, 3);
    EXPECT_EQ(tuned.flash_delay, 6);
    EXPECT_EQ(tuned.linked_anim, "tail");
    EXPECT_TRUE(tuned.lift.active && tuned.gas);
    EXPECT_EQ(tuned.vanish_delay, 4);
    // An after_delay of 0 on the weapon is a real value and beats the row's 8, where a hit_delay
    // of 0 would be ignored.
    EXPECT_EQ(plan("fox", "quiet").after_delay, 0);

    // A drop delay without a lift delay lifts nothing; a hit delay the
    // tunable takes below 0 counts 0.
    const battle::AttackTiming bear = plan("bear", "stick");
    EXPECT_TRUE(bear.monster_form);
    EXPECT_EQ(bear.anim, "claw");
    EXPECT_FALSE(bear.lift.active);
    // The tunable is not set, so its default applies: 10 - 30 is -20, which is raised to 0.
    EXPECT_EQ(bear.hit_delay, 0);
    EXPECT_FALSE(bear.has_flash);
}

// Every row has its own animation name, so the name in the result tells which row won. A match on
// the weapon's name outranks one on its id, an id outranks the key-less row with weapon 0, and
// naming the fighter adds to the score.
TEST_F(AttackTiming, HeroAttackRowsAreScoredByWeaponAndFighter) {
    load("HeroAttack(weapon = 0, anim = \"keyless\", wait = 12);\n"
         "HeroAttack(weapon = 7001, anim = \"by_id\", wait = 11);\n"
         "HeroAttack(weapon = \"named\", anim = \"by_name\", wait = 13);\n"
         "HeroAttack(weapon = 7001, hero = \"hawk\", anim = \"hawk_only\", wait = 14);\n"
         "HeroAttack(weapon = 7001, hero = \"fox\", anim = \"fox_id\", wait = 15);\n"
         "HeroAttack(weapon = 7001, anim = \"by_id_later\", wait = 16);\n");
    struct Case {
        const char* fighter;
        const char* weapon;
        bool project;
        const char* anim;
    };
    // The fox and the hawk show that the score goes before the order: by_id_later comes last in
    // the text, yet it does not displace their own rows. The wolf has no row of its own, so for it
    // the later of the two equal id rows wins.
    const Case cases[] = {
        {"wolf", "named", true, "by_name"},      // the exact name beats the id and the key-less row
        {"wolf", "plain", true, "by_id_later"},  // an equal score of a row naming no fighter replaces
        {"hawk", "plain", true, "hawk_only"},    // the fighter's own row scores higher
        {"fox", "plain", true, "fox_id"},
        {"wolf", "stick", true, "keyless"},
        {"wolf", "named", false, "by_id_later"},  // outside a project names take no part
        {"hawk", "plain", false, "by_id_later"},
    };
    for (const Case& c : cases) {
        // Only the mode changes between the cases; the loaded rows stay as they are.
        rules::setProjectMode(c.project);
        const battle::AttackTiming t = plan(c.fighter, c.weapon);
        EXPECT_EQ(t.anim, c.anim) << c.fighter << " " << c.weapon << " " << c.project;
        EXPECT_FALSE(t.monster_form);
    }
}

// The one loaded row is for 7001, so the stick finds nothing and gets the rifle timing. In a
// project this counts as a fallback, and the counter must rise by exactly one for one plan.
TEST_F(AttackTiming, WithoutARowTheRifleTimingStandsInAndACountedFallbackInAProject) {
    config::clearTunables();
    load("HeroAttack(weapon = 7001, anim = \"by_id\", wait = 11);\n");
    const std::uint32_t before = rules::classicFallbackCount();
    const battle::AttackTiming t = plan("wolf", "stick");
    EXPECT_EQ(t.anim, "attack_rifle");
    EXPECT_EQ(t.hit_delay, 59);
    EXPECT_EQ(t.after_delay, 0);
    EXPECT_FALSE(t.has_flash);
    EXPECT_TRUE(t.follow_anim.empty());
    EXPECT_EQ(rules::classicFallbackCount(), before + 1);
    // The fallback's 59 is a default that this tunable replaces, so the next plan gives 44 without
    // any reload.
    ASSERT_TRUE(config::setTunable("attack_rifle_hit_delay", config::TunableValue::ofInt(44)));
    EXPECT_EQ(plan("wolf", "stick").hit_delay, 44);

    // The built-in rows outside a project: the key-less rifle row, no fallback.
    rules::resetRules();
    ASSERT_TRUE(rules::installBuiltRows());
    rules::setProjectMode(false);
    // Read again, because the plan above and the reset of the rules may both have changed the
    // counter.
    const std::uint32_t outside = rules::classicFallbackCount();
    EXPECT_EQ(plan("wolf", "stick").anim, "attack_rifle");
    // The animation is attack_rifle with or without a row, so the unchanged counter is what proves
    // that a row supplied it.
    EXPECT_EQ(rules::classicFallbackCount(), outside);
}

TEST_F(AttackTiming, TheHeroExtraDelayAndTheWeaponsHeroOverrides) {
    // The tunable's 8 takes the place of the default 3 in the row, which makes the extra delay -8.
    ASSERT_TRUE(config::setTunable("wdelay_test", config::TunableValue::ofInt(8)));
    // The row's extra applies just to fighters that a WdelayHero row names, here the wolf. Its pre
    // value comes out as the flash delay, then as the follow-up animation and until_end as hold.
    load("WdelayHero(hero = \"wolf\");\n"
         "HeroAttack(weapon = 7001, anim = \"swing\", wait = 20, extra = -adjust(\"wdelay_test\", 3), then = \"recover\", "
         "after = 7, pre = 4, until_end = true);\n");
    struct Case {
        const char* fighter;
        const char* weapon;
        const char* anim;
        std::int32_t hit, extra, after, flash;
    };
    // The tuned weapon replaces animation, hit, after and flash together. Its hit_delay of 9 is
    // taken as the full delay, so the row's -8 must not be added to it.
    const Case cases[] = {
        {"wolf", "plain", "swing", 20, -8, 7, 4},   // a negated term: the hit comes earlier
        {"wolf", "sour", "swing", 20, -8, 7, 4},    // hit_delay -2 and after_delay -5 leave the row's
        {"wolf", "tuned", "zap", 9, 0, 12, 6},      // a positive hit_delay zeroes the extra delay
        {"hawk", "plain", "swing", 20, 0, 7, 4},    // no WdelayHero row: no extra delay
    };
    for (const Case& c : cases) {
        const battle::AttackTiming t = plan(c.fighter, c.weapon);
        SCOPED_TRACE(std::string(c.fighter) + " " + c.weapon);
        EXPECT_EQ(t.anim, c.anim);
        EXPECT_EQ(t.hit_delay, c.hit);
        EXPECT_EQ(t.hero_extra_delay, c.extra);
        EXPECT_EQ(t.after_delay, c.after);
        EXPECT_EQ(t.flash_delay, c.flash);
        EXPECT_TRUE(t.has_flash);
        // The weapons have no variable for the follow-up or the hold, so both stay as the row set
        // them, even for the tuned weapon.
        EXPECT_EQ(t.follow_anim, "recover");
        EXPECT_TRUE(t.hold);
    }
}

// Reads the same sums in two ways. signedDelay adds the terms as they are and may go below 0,
// while effectDelay drops a term whose value is below 0 and raises the total to at least 0.
TEST_F(AttackTiming, SignedAndClampedDelays) {
    ASSERT_TRUE(config::setTunable("ten", config::TunableValue::ofInt(10)));
    ASSERT_TRUE(config::setTunable("minus_three", config::TunableValue::ofInt(-3)));
    ASSERT_TRUE(config::setTunable("two_point_seven", config::TunableValue::ofFloat(2.7f)));
    // A color has no number to give, so a term that names it falls back on its default, 6 in the
    // table.
    ASSERT_TRUE(config::setTunable("red", config::TunableValue::ofColor({255, 0, 0})));
    struct Case {
        rules::AdjustValue spec;
        std::int32_t signedValue, clamped;
    };
    // The second term is optional; left empty it adds nothing to the sum.
    auto spec = [](std::int32_t constant, rules::AdjustTerm first, rules::AdjustTerm second = {}) {
        rules::AdjustValue v;
        v.constant = constant;
        v.first = first;
        v.second = second;
        return v;
    };
    // A term holds a tunable's name, its default, whether it is subtracted and whether it is in
    // use. The first case gives 5 - 10 = -5, or 0 when clamped. The second gives 5 - 3 = 2, but
    // clamped the -3 counts as 0 and 5 remains. In the third 2.7 is cut to 2 and the missing
    // tunable gives its default, so 1 + 2 + 4 = 7.
    const Case cases[] = {
        {spec(5, {"ten", 0, true, true}), -5, 0},
        {spec(5, {"minus_three", 0, false, true}), 2, 5},  // a term below 0 counts 0 when clamped
        {spec(1, {"two_point_seven", 0, false, true}, {"missing", 4, false, true}), 7, 7},
        {spec(0, {"red", 6, false, true}), 6, 6},
        {spec(-4, {}), -4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signedDelay(c.spec), c.signedValue) << c.spec.constant;
        EXPECT_EQ(rules::effectDelay(c.spec), c.clamped) << c.spec.constant;
    }
}

// The fox shows the fade and the linked animation on a rider, the wolf shows when clip sounds are
// held back.
TEST_F(AttackTiming, TheAttackAnimationsFadeInPlayAndHoldBackClipSounds) {
    load("MonsterAttack(fighter = \"fox\", anim = \"swipe\", hit_delay = 5, linked_anim = \"wave\");\n"
         "HeroAttack(weapon = 7001, anim = \"aim\", wait = 5);\n"
         "WeaponFlags(weapon = 7002, silent_frames = true);\n"
         "HeroAttack(weapon = 7002, anim = \"aim\", wait = 5);\n");
    world::state::World& w = *rig->world;
    ScriptObject& fox = rig->object("fox");
    // Three actors ride on the fox, one on the wolf: only the fox's second
    // rider plays the linked animation.
    rig->object("rider1").engine->carrier_link.carrier = &fox;
    // The rider on the wolf is made between the two on the fox. If riders were counted without
    // regard to their carrier, this one would be taken for the second.
    rig->object("rider2").engine->carrier_link.carrier = &rig->object("wolf");
    rig->object("rider3").engine->carrier_link.carrier = &fox;
    // A common starting animation makes it plain which riders were changed.
    for (const char* name : {"rider1", "rider2", "rider3"}) rig->object(name).engine->current_animation = "idle";
    // A half-faded fighter with a fade mode must become fully visible when it strikes, so the
    // alpha of 40 has to end at 255.
    fox.engine->fade_mode = 1;
    fox.engine->alpha = 40;
    startAttackAnimation(w, fox, 1, &rig->object("plain"));
    EXPECT_EQ(fox.engine->fade_state, 2);
    EXPECT_EQ(fox.engine->fade_name, "in_fadein");
    EXPECT_EQ(fox.engine->alpha, 255);
    EXPECT_EQ(fox.engine->current_animation, "swipe");
    EXPECT_EQ(fox.engine->anim_blocking, 1);
    EXPECT_EQ(fox.engine->anim_async, 1);
    EXPECT_EQ(rig->object("rider1").engine->current_animation, "idle");
    EXPECT_EQ(rig->object("rider2").engine->current_animation, "idle");
    EXPECT_EQ(rig->object("rider3").engine->current_animation, "wave");

    // A hero with a silent-frames weapon holds its clip sounds back; another
    // weapon, or the same weapon for another side, does not.
    struct Case {
        const char* weapon;
        std::uint8_t side;
        std::uint8_t restart;
    };
    ScriptObject& wolf = rig->object("wolf");
    // The wolf is used again for all three cases, so the plain weapon after the stick also shows
    // that the flag goes back from 1 to 0 and does not stick from the attack before.
    for (const Case& c : {Case{"stick", 0, 1}, Case{"plain", 0, 0}, Case{"stick", 1, 0}}) {
        startAttackAnimation(w, wolf, c.side, &rig->object(c.weapon));
        EXPECT_EQ(wolf.engine->current_animation, "aim") << c.weapon;
        EXPECT_EQ(wolf.engine->anim_async, 1) << c.weapon;
        EXPECT_EQ(wolf.engine->clip_sound_restart, c.restart) << c.weapon << " " << int(c.side);
        EXPECT_EQ(wolf.engine->fade_state, 0) << c.weapon;  // no fade mode, no fade
    }
}

}  // namespace
}  // namespace halvren::battle
