/*
 * Follows a counterattack from the struck hero to the blow. resolveCounterAttacks takes one
 * waiting hero per call, selects it and opens the counter phase; attackBestTarget then strikes for
 * the selected hero or hands the phase back to the enemies. playHitReaction is tested apart and
 * shows the burst, the light and the animation on the first struck fighter. The tests build their
 * own rig and reset the rules first, so they do not depend on each other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "battle/attack/counterattack.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::runtime::ScriptObject;

// The gun and the dart both name the wolf as owner at place 11. The first test expects the wolf to
// counter with the gun; the dart is used only where a case puts it into the slot directly.
constexpr const char* kCounterSource =
    "fighter lynx { hp = 10; }\n"
    "fighter hare { hp = 10; }\n"
    "weapon gun { class = pistol; max_damage = 20; owner = \"wolf\"; place = 11; }\n"
    "weapon bow { class = pistol; max_damage = 12; owner = \"lynx\"; place = 11; }\n"
    "weapon dart { class = pistol; max_damage = 12; owner = \"wolf\"; place = 11; }\n";

// The rig's four fighters and two more heroes: lynx at (6, 1) with a bow,
// hare at (6, 3) with nothing.
struct CounterRig : test::BattleRig {
    CounterRig() : BattleRig(true, true, kCounterSource) {
        for (const char* name : {"lynx", "hare"}) make("fighter", name);
        for (const char* name : {"gun", "bow", "dart"}) make("weapon", name);
        const auto ammo = script::internName("ammo");
        EXPECT_TRUE(ammo);
        // The dart is loaded with ammunition 66, which the wolf does not carry; the case about
        // missing ammunition rests on this. The value is overwritten if the weapon already has the
        // variable, and added otherwise.
        if (auto* slot = script::runtime::findObjectVariable(object("dart"), *ammo)) slot->value = script::ScriptValue::ofInt(66);
        else EXPECT_TRUE(script::runtime::setObjectVar(object("dart"), "ammo", {script::ScriptValue::ofInt(66), script::VarKind::int_}));
        // The rig's own fighters take slots 0 to 3, so the lynx becomes slot 4 and the hare slot
        // 5, the numbers the tests use.
        slot("lynx", state::kHeroSide, 6, 1);
        slot("hare", state::kHeroSide, 6, 3);
        battle().phase = state::BattlePhase::enemy;
        battle().reachMap.assign(48, -1.0f);
    }
    std::size_t texts() const { return world->battle->text_effects.size(); }
};

TEST(Counterattack, TheFirstStruckHeroInSlotOrderCountersThenTheNext) {
    rules::resetRules();
    CounterRig r;
    // The lynx is marked first but the wolf must counter first: the slot number decides, not the
    // order in which they were struck.
    r.fighter(4).counter_pending = true;  // lynx
    r.fighter(0).counter_pending = true;  // wolf
    ASSERT_TRUE(resolveCounterAttacks(r.battle(), *r.world));
    EXPECT_EQ(r.battle().phase, state::BattlePhase::counter);
    EXPECT_TRUE(r.battle().selection.set);
    EXPECT_EQ(r.battle().selection.fighter, 0);
    EXPECT_EQ(r.fighter(0).weapon, &r.object("gun"));
    EXPECT_FALSE(r.fighter(0).counter_pending);
    EXPECT_TRUE(r.fighter(4).counter_pending);
    EXPECT_EQ(r.world->selected_hero, "wolf");
    EXPECT_EQ(r.log(), "  wolf: counterattack\n");
    ASSERT_EQ(r.texts(), 1u);
    const auto& text = r.battle().text_effects[0];
    EXPECT_EQ(std::string_view(text.text.data(), text.length), "Counterattack");
    ASSERT_FALSE(r.world->sound_queue.empty());
    EXPECT_EQ(r.world->sound_queue.back().name, "selecthero");

    // The wolf's mark was cleared by the first call, so this one moves on to slot 4 even though
    // the counter phase is already open. A third call finds nobody and returns false.
    ASSERT_TRUE(resolveCounterAttacks(r.battle(), *r.world));
    EXPECT_EQ(r.battle().selection.fighter, 4);
    EXPECT_EQ(r.fighter(4).weapon, &r.object("bow"));
    EXPECT_FALSE(resolveCounterAttacks(r.battle(), *r.world));
}

// The marks are cleared even though nobody counters, so neither hero can come up again in a later
// call.
TEST(Counterattack, AGoneHeroOrOneWithoutAWeaponLosesItsCounterQuietly) {
    rules::resetRules();
    CounterRig r;
    r.fighter(0).counter_pending = true;
    r.fighter(0).gone = true;
    r.fighter(5).counter_pending = true;  // hare holds nothing
    EXPECT_FALSE(resolveCounterAttacks(r.battle(), *r.world));
    EXPECT_FALSE(r.fighter(0).counter_pending);
    EXPECT_FALSE(r.fighter(5).counter_pending);
    EXPECT_EQ(r.battle().phase, state::BattlePhase::enemy);
    EXPECT_EQ(r.log(), "");
    EXPECT_EQ(r.texts(), 0u);
    EXPECT_TRUE(r.world->sound_queue.empty());
}

TEST(Counterattack, TheAutomaticCounterStrikesTheBestOpponentOrGivesUp) {
    struct Case {
        const char* name;
        const char* weapon;
        std::int32_t recharge;
        // Each entry is x, y, a third number that is 0 throughout, and the share of the hit. In
        // the first case the fox's 50 is beaten by the bear's 100, and the fox's later 100 only
        // equals it, so the bear at (4, 1) stays the target.
        std::vector<state::AimTile> candidates;
        bool strikes;
        std::int32_t x, y;
    };
    // The wolf at (1, 1); the bear (enemy) at (4, 1), the fox (enemy) at
    // (1, 4), the owl (neutral) at (2, 2), the lynx (hero) at (6, 1).
    const Case cases[] = {
        {"the larger share wins", "gun", 0, {{1, 4, 0, 50}, {4, 1, 0, 100}, {1, 4, 0, 100}}, true, 4, 1},
        {"equal scores keep the first", "gun", 0, {{1, 4, 0, 100}, {4, 1, 0, 100}}, true, 1, 4},
        {"neutral and own side never", "gun", 0, {{2, 2, 0, 100}, {6, 1, 0, 100}, {3, 3, 0, 100}}, false, 0, 0},
        {"a recharging weapon", "gun", 2, {{4, 1, 0, 100}}, false, 0, 0},
        {"ammunition no longer carried", "dart", 0, {{4, 1, 0, 100}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        // A new rig for each case, because a strike leaves an action running and giving up changes
        // the phase.
        CounterRig r;
        r.battle().phase = state::BattlePhase::counter;
        r.battle().selection = {0, true};
        r.fighter(0).weapon = &r.object(c.weapon);
        r.object(c.weapon).engine->recharge_counter = c.recharge;
        r.battle().aim_candidates = c.candidates;
        // The count is a field of its own beside the list and has to be set with it.
        r.battle().aim_candidate_count = c.candidates.size();
        // True is returned both for a strike and for giving up; only the phase and the action
        // below tell them apart.
        ASSERT_TRUE(attackBestTarget(r.battle(), *r.world)) << c.name;
        if (!c.strikes) {
            EXPECT_EQ(r.battle().phase, state::BattlePhase::enemy) << c.name;
            EXPECT_EQ(r.battle().action.kind, state::BattleActionKind::none) << c.name;
            continue;
        }
        EXPECT_EQ(r.battle().phase, state::BattlePhase::counter) << c.name;
        ASSERT_EQ(r.battle().action.kind, state::BattleActionKind::attack) << c.name;
        EXPECT_EQ(r.battle().action.attack.aim.x, c.x) << c.name;
        EXPECT_EQ(r.battle().action.attack.aim.y, c.y) << c.name;
        EXPECT_FALSE(r.fighter(0).done) << c.name;  // the counter phase spends no turn
    }
}

TEST(Counterattack, TheHitReactionPlaysOnTheFirstStruckFighterInPlay) {
    rules::resetRules();
    CounterRig r;
    // Nobody has been struck yet, so the call must leave no particles.
    playHitReaction(r.battle(), *r.world, 0);
    EXPECT_TRUE(r.world->particle_groups.empty());
    r.battle().first_struck = {1, true};
    playHitReaction(r.battle(), *r.world, 0);
    // The blood burst of the struck bear, fanning toward the wolf, with its red light.
    ASSERT_EQ(r.world->particle_groups.size(), 1u);
    const script::runtime::Point3 bear = script::runtime::positionOf(r.object("bear"));
    const script::runtime::Point3 wolf = script::runtime::positionOf(r.object("wolf"));
    const auto& burst = r.world->particle_groups[0];
    EXPECT_EQ(burst.fading, 0);
    const float dx = wolf.x - bear.x, dy = wolf.y - bear.y, dz = wolf.z - bear.z;
    // The burst starts 5 units from the bear on the line toward the wolf. A difference of (-3, 0,
    // 0) has length 3 and moves the origin by -5 in x. When both stand on one point the length is
    // 0, and the check avoids dividing by it.
    const float n = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(burst.origin.x, bear.x + (n > 0 ? 5 * dx / n : 0), 1e-3);
    EXPECT_NEAR(burst.origin.y, bear.y + (n > 0 ? 5 * dy / n : 0), 1e-3);
    ASSERT_EQ(r.world->light_flashes.size(), 1u);
    EXPECT_FLOAT_EQ(r.world->light_flashes[0].green, 0.2f);
    EXPECT_EQ(r.object("bear").engine->current_animation, "hit");
    // The bear is still recorded as first struck but has left play, so the number of bursts stays
    // at 1.
    r.fighter(1).gone = true;
    playHitReaction(r.battle(), *r.world, 0);
    EXPECT_EQ(r.world->particle_groups.size(), 1u);
}

}  // namespace
}  // namespace halvren::battle
