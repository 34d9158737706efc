/*
 * Checks what a blow and a state effect do to one fighter in a small battle. Each test builds a
 * fresh Rig, so changed health, grid tiles and logs do not carry over between cases. killFighter
 * takes a slot index, an amount and a bonus; the tests then read back the floating texts, the hp
 * variable, the script log, the animations and the grid. applyStateEffect is judged by the turn
 * counters and flags of the slot. The indices depend on the order in which Rig places its
 * fighters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/texts/combat_texts.h"
#include "battle/turns/death.h"
#include "battle/strike/state_effects.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using rules::Effect;
using script::ScriptValue;
using test::BattleRig;

// The hooks leave marks that a test can read: the imp's OnAllyDeath writes 50 to the owl's hp, and
// the ghoul's CanDie refuses its death. The ghoul starts one point below its max_rage of 3, so a
// single blow fills it.
constexpr const char* kExtra =
    "component Stubborn for fighter { fn CanDie(killer) { return false; } }\n"
    "component Mourner for fighter { fn OnAllyDeath(dead, killer) { fighter::SetHp(\"owl\", 50); } }\n"
    "fighter ghoul { hp = 3; max_rage = 3; rage = 2; attach Stubborn(); }\n"
    "fighter imp { hp = 4; attach Mourner(); }\n"
    "fighter barrel { hp = 1; explosive = 1; }\n"
    "component Watched for fighter : foundation::Monitor { }\n"
    "fighter eye { hp = 9; attach Watched(); }\n"
    "item vest { owner = \"wolf\"; place = 13; resist_sleep = 1; }\n";

}  // namespace
// Adds four fighters and a vest to the base battle, whose own fighters hold slots 0 to 3 (wolf,
// bear, fox, owl), and turns the outcome into short strings for comparison.
struct Rig : test::BattleRig {
    Rig() : BattleRig(true, true, kExtra) {
        for (std::string_view name : {"ghoul", "imp", "barrel", "eye"}) make("fighter", name);
        make("item", "vest");
        // The numbers at the right are the slot indices that the tests pass to killFighter, so a
        // new fighter belongs after the last of these calls.
        slot("ghoul", battle::state::kEnemySide, 6, 4);  // 4
        slot("imp", battle::state::kEnemySide, 6, 1);    // 5
        slot("barrel", battle::state::kNeutralSide, 3, 3);  // 6
        slot("eye", battle::state::kEnemySide, 0, 4);    // 7
    }
    std::string texts() {
        std::string out;
        // A text's kind shows in its colour: the first kind of that colour.
        for (const auto& t : battle().text_effects) {
            std::uint8_t kind = 0;
            // The bound of 12 ends the search when no kind has the colour; such a text is listed
            // with 12.
            while (kind < 12 &&
                   battle::makeCombatText(0, 0, 0, "", battle::CombatTextKind(kind)).colour != t.colour)
                ++kind;
            out += std::string(t.shown()) + ":" + std::to_string(kind) + " ";
        }
        return out;
    }
    // An object whose anim_changes is still 0 is left out, so an empty string means that nobody
    // started an animation.
    std::string anims() {
        std::string out;
        // The objects that played an animation, with the animation they play.
        for (const auto& object : world->runtime->objects)
            if (object != nullptr && object->engine != nullptr && object->engine->anim_changes != 0)
                out += std::string(object->name) + ":" + object->engine->current_animation + " ";
        return out;
    }
};
namespace {

// A blow of zero or less still raises a text, without its sign, but touches neither health nor
// log.
TEST(KillFighter, BlowsLabelsHealthAndLog) {
    struct Case {
        const char* name;
        std::size_t fighter;
        std::int64_t amount, bonus;
        bool godmode;
        const char* text;
        const char* hp;
        const char* log;
    };
    // The bonus is part of the amount, not added to it: 12 with a bonus of 4 is labelled 8+4 and
    // takes 12 from the bear's 20, leaving 8. If the bonus is larger, 3 - 4 = -1 is labelled 1+4
    // in another colour, and health still falls by 3.
    const Case cases[] = {
        {"a back bonus", 1, 12, 4, false, "8+4:0 ", "8", "  bear: -12 (label 8+4), left 8\n"},
        {"a bonus that outweighs", 1, 3, 4, false, "1+4:1 ", "17", "  bear: -3 (label 1+4), left 17\n"},
        {"a blow of 0", 1, 0, 0, false, "0:0 ", "20", ""},
        {"a negative blow", 1, -5, 0, false, "5:0 ", "20", ""},
        {"godmode keeps a hero", 0, 5, 0, true, "5:0 ", "10", ""},
        {"godmode does not keep an enemy", 1, 5, 0, true, "5:0 ", "15", "  bear: -5 (label 5), left 15\n"},
        {"a hit far past int", 1, std::int64_t(1) << 40, 0, false, "1099511627776:0 ", "-2147483648",
         "  bear: -1099511627776 (label 1099511627776), left -2147483648\n  bear dies\n  owl: hp set 50\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        // Has to be set before the blow. It keeps the wolf's health at 10 although the 5 is still
        // shown, while the bear loses its 5 as usual.
        r.world->godmode = c.godmode;
        ASSERT_TRUE(killFighter(r.battle(), *r.world, c.fighter, c.amount, c.bonus));
        EXPECT_EQ(r.texts(), c.text);
        // In the last case 20 - 1099511627776 does not fit a 32-bit int, so health stops at
        // -2147483648 while label and log keep the full amount.
        EXPECT_EQ(r.var(c.fighter == 0 ? "wolf" : "bear", "hp"), c.hp);
        EXPECT_EQ(r.log(), c.log);
    }
}

TEST(KillFighter, CanDieVetoLeavesOneAndStillFeedsRage) {
    Rig r;
    // The ghoul has 3 health, so 10 would leave -7; the veto leaves it 1. The log shows that
    // CanDie is asked before the blow is written down, and that the full 10 is logged, not the 2
    // points really lost.
    ASSERT_TRUE(killFighter(r.battle(), *r.world, 4, 10, 0));
    EXPECT_EQ(r.log(), "  ghoul: CanDie false\n  ghoul: -10 (label 10), left 1\n");
    EXPECT_EQ(r.var("ghoul", "hp"), "1");
    EXPECT_EQ(r.var("ghoul", "rage"), "0");  // 2 + 1 reached max_rage 3
    EXPECT_EQ(r.fighter(4).rageTurns, 1);
    EXPECT_FALSE(r.fighter(4).gone);
    EXPECT_EQ(r.anims(), "ghoul:hit ");
}

// A survivor reacts to its blow (marked reacting, its hit played) unless it
// is a Monitor; the dead do not react.
TEST(KillFighter, SurvivorsReactUnlessTheyAreMonitors) {
    struct Case {
        const char* name;
        std::size_t fighter;
        std::int64_t amount;
        std::uint8_t reacting;
        const char* anims;
    };
    // 25 exceeds the bear's 20 health, so the third case shows the death alone. The eye keeps 4 of
    // its 9 health, so its empty result comes from being a Monitor, not from dying.
    const Case cases[] = {
        {"a survivor", 1, 5, 1, "bear:hit "},
        {"a monitor", 7, 5, 0, ""},
        {"the dead", 1, 25, 0, "bear:death "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        ASSERT_TRUE(killFighter(r.battle(), *r.world, c.fighter, c.amount, 0));
        EXPECT_EQ(r.fighter(c.fighter).object->engine->reacting, c.reacting);
        EXPECT_EQ(r.anims(), c.anims);
    }
}

TEST(KillFighter, DeathFreesTheFootprintAndTellsTheAllies) {
    Rig r;
    // The footprint in the slot and the tiles in the grid are separate records, so both are set:
    // index 1 goes into the 2 x 2 block from (4, 1) to (5, 2).
    r.fighter(1).footprint = 2;  // bear at (4, 1)
    state::fillGridCells(r.battle().grid, 4, 1, 2, 1);
    r.fighter(1).lastAttacker = {0, {1, 0}};
    ASSERT_TRUE(killFighter(r.battle(), *r.world, 1, 25, 0));
    EXPECT_EQ(r.log(), "  bear: -25 (label 25), left -5\n  bear dies\n  owl: hp set 50\n");
    EXPECT_TRUE(r.fighter(1).gone);
    for (auto [x, y] : {std::pair{4, 1}, {5, 1}, {4, 2}, {5, 2}}) EXPECT_EQ(state::occupantAt(r.battle().grid, x, y), state::kFreeTile);
    EXPECT_EQ(r.anims(), "bear:death ");
    EXPECT_EQ(r.var("owl", "hp"), "50");  // imp, its living ally, heard it

    // A gone ally hears nothing, and a hero's death counts no enemy killed.
    Rig again;
    again.fighter(5).gone = true;
    ASSERT_TRUE(killFighter(again.battle(), *again.world, 2, 9, 0));
    // 2 is the owl's health before the blow; a call of the imp's OnAllyDeath would have made it
    // 50.
    EXPECT_EQ(again.var("owl", "hp"), "2");
}

TEST(TakeFighterOffGrid, NeutralExplosivesLeaveAndCountAsKilled) {
    struct Case {
        std::int64_t amount;
        bool gone;
        const char* log;
    };
    // The barrel has 1 health, so 5 destroys it and 0 leaves it standing. Its end is logged as an
    // explosion, without the amount line that an enemy gets.
    for (const Case& c : {Case{5, true, "  barrel explodes\n"}, Case{0, false, ""}}) {
        Rig r;
        ASSERT_TRUE(killFighter(r.battle(), *r.world, 6, c.amount, 0));
        EXPECT_EQ(r.fighter(6).gone, c.gone);
        EXPECT_EQ(r.log(), c.log);
        EXPECT_EQ(state::occupantAt(r.battle().grid, 3, 3), c.gone ? state::kFreeTile : 6);
        EXPECT_EQ(r.object("barrel").active, c.gone ? 0 : 1);
        EXPECT_TRUE(r.world->combat_texts.empty());  // neutral objects show no number
        // Leaving again changes nothing.
        ASSERT_TRUE(takeFighterOffGrid(r.battle(), *r.world, 6));
        // After a blow of 0 the barrel was still on the field, so the call above is its first
        // removal and the log is not compared.
        if (c.gone) {
            EXPECT_EQ(r.log(), c.log);
        }
    }
}

TEST(StateEffects, TurnsInteractionsAndExtension) {
    struct Case {
        const char* name;
        Effect effect;
        bool extension;
        std::function<void(state::FighterSlot&)> before;
        // All five counters are compared at once, so a case also fails when an effect leaves a
        // stray counter behind.
        std::vector<std::int32_t> burnFreezeSoakGasSleep;
    };
    // The extension lengthens a fresh burn from 3 turns to 4, but not the burn that soaking
    // restarts: there 1 goes back to 3 with the extension on, and no soak is set.
    const Case cases[] = {
        {"burn", Effect::burn, false, nullptr, {3, 0, 0, 0, 0}},
        {"burn in the enemies' turn", Effect::burn, true, nullptr, {4, 0, 0, 0, 0}},
        {"burn thaws", Effect::burn, false, [](state::FighterSlot& s) { s.freezeTurns = 2; }, {3, 0, 0, 0, 0}},
        {"freeze puts out and dries", Effect::freeze, false,
         [](state::FighterSlot& s) { s.burnTurns = 1; s.soakTurns = 2; }, {0, 2, 0, 0, 0}},
        {"gas", Effect::gas, true, nullptr, {0, 0, 0, 4, 0}},
        {"soak", Effect::soak, false, nullptr, {0, 0, 3, 0, 0}},
        {"soak on a burning fighter resets the burn", Effect::soak, true, [](state::FighterSlot& s) { s.burnTurns = 1; },
         {3, 0, 0, 0, 0}},
        {"sleep", Effect::sleep, false, nullptr, {0, 0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.battle().state_extension = c.extension;
        // The earlier state goes in first, since thawing and drying act on counters already there.
        // An empty std::function tests as false, so cases with nullptr skip this.
        if (c.before) c.before(r.fighter(1));
        applyStateEffect(r.battle(), *r.world, 1, c.effect);
        const state::FighterSlot& s = r.fighter(1);
        EXPECT_EQ((std::vector<std::int32_t>{s.burnTurns, s.freezeTurns, s.soakTurns, s.gasTurns, s.sleepTurns}),
                  c.burnFreezeSoakGasSleep);
        // The log names the effect asked for, so the soak that ends as a burn is still logged as
        // soak.
        EXPECT_EQ(r.log(), "  bear: state " + std::to_string(int(c.effect)) + "\n");
    }
}

TEST(StateEffects, SleepStopsTheTurnAndDefendAndBiteOnlySetFlags) {
    Rig r;
    // Gives sleep a known range to use up: walked jumps to this 6, so no steps are left.
    r.fighter(1).turn_walk_range = 6;
    r.fighter(1).turn_walk_range_set = true;
    applyStateEffect(r.battle(), *r.world, 1, Effect::sleep);
    EXPECT_EQ(r.fighter(1).walked, 6.0f);
    EXPECT_TRUE(r.fighter(1).done);
    EXPECT_EQ(r.object("bear").engine->stance, 6);

    r.fighter(2).defend = 0;
    applyStateEffect(r.battle(), *r.world, 2, Effect::defend);
    applyStateEffect(r.battle(), *r.world, 2, Effect::bite);
    EXPECT_EQ(r.fighter(2).defend, 1);
    EXPECT_TRUE(r.fighter(2).bitten);
    EXPECT_EQ(r.fighter(2).sleepTurns + r.fighter(2).burnTurns, 0);
    // Has to come after the defend effect above, because the fox must already be defending when it
    // falls asleep.
    applyStateEffect(r.battle(), *r.world, 2, Effect::sleep);
    EXPECT_NE(r.object("fox").engine->stance, 6);  // a defending fighter keeps its stance
}

TEST(StateEffects, NeutralsOnlyBurnWhenExplosiveAndArmourResists) {
    Rig r;
    applyStateEffect(r.battle(), *r.world, 3, Effect::burn);  // owl: not explosive
    applyStateEffect(r.battle(), *r.world, 6, Effect::freeze);
    EXPECT_EQ(r.fighter(3).burnTurns + r.fighter(6).freezeTurns, 0);
    applyStateEffect(r.battle(), *r.world, 6, Effect::burn);
    EXPECT_EQ(r.fighter(6).burnTurns, 3);

    // The hero's vest resists sleep without a word; the same fighter off the heroes' side does not.
    EXPECT_TRUE(checkResistance(r.battle(), *r.world, r.object("wolf"), 0, rules::Resistance::tranq));
    EXPECT_FALSE(checkResistance(r.battle(), *r.world, r.object("wolf"), 1, rules::Resistance::tranq));
    // The resistance is also asked inside applyStateEffect: slot 0 is on the heroes' side, so the
    // vest keeps the counter at 0.
    applyStateEffect(r.battle(), *r.world, 0, Effect::sleep);
    EXPECT_EQ(r.fighter(0).sleepTurns, 0);
    EXPECT_TRUE(r.world->combat_texts.empty());
    // The barrel's burn is the only line, so the refused effects on the owl, the barrel and the
    // wolf were not logged.
    EXPECT_EQ(r.log(), "  barrel: state 1\n");
}

}  // namespace
}  // namespace halvren::battle
