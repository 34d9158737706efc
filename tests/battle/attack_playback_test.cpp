/*
 * Plays an attack tick by tick and checks on which tick the flash, the strike, the fade, the
 * reaction, the landing of a flight and the second strike fall. The rig fills the action by hand,
 * so a test sets only the delays it studies; the allocation test starts its attack through
 * startAttack instead. Strikes are counted from the battle log, and playback is over when the
 * action turns from attack to aftermath. The rules are program-wide, so they are reset before each
 * rig is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/attack/attack_playback.h"
#include "battle/attack/attack_start.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "support/battle_rig.h"
#include "support/failing_allocation.h"
#include "support/row_calls.h"

namespace halvren::battle {
namespace {

using script::runtime::ScriptObject;
using state::AttackPayload;
using state::BattleActionKind;

// The gun serves most tests. The flier's classic_id of 610 is the number by which the effect rows
// of the projectile test name it.
constexpr const char* kPlaybackSource =
    "weapon gun { class = pistol; max_damage = 20; owner = \"wolf\"; place = 11; }\n"
    "weapon flier { class = pistol; max_damage = 20; owner = \"wolf\"; classic_id = 610; }\n";

// The wolf's attack on the fox at (1, 4), its action filled by hand.
struct PlaybackRig : test::BattleRig {
    PlaybackRig() : BattleRig(true, true, kPlaybackSource) {
        make("weapon", "gun");
        // The fighter's slot and the action both point at the weapon, so a test that changes it
        // must change both.
        fighter(0).weapon = &object("gun");
        battle().action.kind = BattleActionKind::attack;
        AttackPayload& a = battle().action.attack;
        a.attacker = 0;
        a.weapon = &object("gun");
        a.aim = {1, 4, 0, 100};
        a.roll = {3, 70, false, false, false};
    }
    AttackPayload& a() { return battle().action.attack; }
    // The tick of the action (from 1) on which `happened` first holds; 0 when never in `limit` ticks.
    template <class Test>
    int tickWhen(Test happened, int limit = 60) {
        // Counts afresh from 1 on each call and looks only after a tick has been played. A second
        // call on the same action therefore needs the ticks already played added to its answer.
        for (int t = 1; t <= limit; ++t) {
            EXPECT_TRUE(playAttackTick(battle(), *world));
            if (happened()) return t;
        }
        return 0;
    }
    int strikes() const {
        const std::string text = world->battle->log->text();
        int n = 0;
        // The search goes on one character past the last find, or it would find the same line
        // forever.
        for (std::size_t at = text.find(" hits "); at != std::string::npos; at = text.find(" hits ", at + 1)) ++n;
        return n;
    }
    void flight(std::int32_t key, bool arrived, bool resting) {
        world::state::Projectile p;
        // The id is what ties a flight to the action, through the payload's projectile_key.
        p.id = static_cast<std::uint32_t>(key);
        p.arrived = arrived;
        p.resting = resting;
        p.arc = 1;
        // Long enough that no test reaches the end of the flight by playing ticks; a test ends it
        // by setting a flag or the age.
        p.flight_duration = 10.0f;
        world->projectiles.push_back(p);
    }
};

TEST(AttackPlayback, TheStrikeFallsAfterTheHitDelayAndTheFlashBeforeIt) {
    rules::resetRules();
    PlaybackRig r;
    r.a().hit_delay = 12;
    r.a().flash_tick = 3;
    r.a().flash_pending = true;
    // A delay of n has run out on tick n + 1: the flash set to 3 is spent on tick 4, and the
    // strike with a delay of 12 falls on tick 13, which is 9 ticks into the second count.
    EXPECT_EQ(r.tickWhen([&] { return !r.a().flash_pending; }), 4);
    EXPECT_EQ(r.strikes(), 0);
    int t = 4 + r.tickWhen([&] { return r.strikes() == 1; });
    EXPECT_EQ(t, 13);
    EXPECT_EQ(r.battle().action.kind, BattleActionKind::aftermath);
}

TEST(AttackPlayback, AFlightHoldsTheStrikeAndABallComesToRest) {
    struct Case {
        const char* name;
        bool resting;
        bool pastItsTime;
    };
    // The three ways a flight lets go of the action: it arrives, it comes to rest, or it outlives
    // its time.
    const Case cases[] = {{"arrives", false, false}, {"rests", true, false}, {"never lands", false, true}};
    for (const Case& c : cases) {
        rules::resetRules();
        PlaybackRig r;
        r.a().launched = true;
        r.a().projectile_key = 5;
        r.flight(5, false, false);
        // With the flight in the air no strike may fall, although no hit delay was set; without a
        // flight the strike would come on tick 1.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(playAttackTick(r.battle(), *r.world));
        EXPECT_FALSE(r.a().struck) << c.name;
        world::state::Projectile& p = r.world->projectiles.back();
        if (c.pastItsTime) p.age = 301;  // 10 seconds are 300 ticks
        else if (c.resting) p.resting = 1;
        else p.arrived = 1;
        // One tick after the flight has ended is enough to finish the action.
        ASSERT_TRUE(playAttackTick(r.battle(), *r.world));
        EXPECT_EQ(r.battle().action.kind, BattleActionKind::aftermath) << c.name;
        // A ball at rest strikes nobody yet: it is put among the pending balls under its
        // projectile's key, and the fox keeps its 5 hit points. A flight past its time still
        // strikes, so a projectile that never lands cannot hold up the battle.
        EXPECT_EQ(r.strikes(), c.resting ? 0 : 1) << c.name;
        ASSERT_EQ(r.battle().pending_balls.size(), c.resting ? 1u : 0u) << c.name;
        if (c.resting) {
            EXPECT_EQ(r.battle().pending_balls[0].key, 5) << c.name;
            EXPECT_EQ(r.var("fox", "hp"), "5") << c.name;
        }
    }
}

TEST(AttackPlayback, TheFollowOnCountdownsRunOneAfterAnother) {
    rules::resetRules();
    PlaybackRig r;
    r.a().vanish_delay = 5;
    r.a().react_delay = 3;
    r.a().second_delay = 10;
    std::vector<int> strikes;
    int fade = 0, reaction = 0;
    for (int t = 1; t <= 40 && r.battle().action.kind == BattleActionKind::attack; ++t) {
        // The state is read before and after the tick, so a change is booked on the very tick that
        // made it.
        const int before = r.strikes();
        const bool fading = r.object("wolf").engine->fade_state == 3;
        const bool reacting = r.a().react_armed;
        ASSERT_TRUE(playAttackTick(r.battle(), *r.world));
        if (r.strikes() > before) strikes.push_back(t);
        if (!fading && r.object("wolf").engine->fade_state == 3) fade = t;
        if (reacting && !r.a().react_armed) reaction = t;
    }
    // The strike on tick 1; the fade 5 ticks later; the reaction 3 after
    // that; the second strike 10 after that, with the varied roll.
    EXPECT_EQ(strikes, (std::vector<int>{1, 19}));
    // Each countdown starts when the one before it has ended: 1 + 5 = 6, 6 + 3 = 9 and 9 + 10 =
    // 19.
    EXPECT_EQ(fade, 6);
    EXPECT_EQ(reaction, 9);
    EXPECT_EQ(r.object("wolf").engine->fade_name, "in_fadeout");
    EXPECT_EQ(r.battle().action.kind, BattleActionKind::aftermath);
}

// A weapon whose shot flies: the second delay then sends a second
// projectile, and each landing strikes once with the ordinary hit; without
// a flight the second strike plays the second hit.
TEST(AttackPlayback, TheSecondDelayWithAndWithoutAProjectile) {
    for (const bool flies : {true, false}) {
        rules::resetRules();
        PlaybackRig r;
        r.make("weapon", "flier");
        // The source gives the wolf no number here, so its classic id is read from the object and
        // written into the FighterFx row.
        const std::int32_t wolf = script::runtime::classicIdValue(r.object("wolf"));
        rules::setProjectMode(true);
        // The two explosions differ in height, 500 and 600, so the effects left in the world tell
        // which hit was played.
        const std::string rows =
            "WeaponFx(id = 610, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], "
            "target = [0.0, 0.0, 0.0], speed = 10.0)));\n"
            "Pattern(name = \"one\", rays = \"0,0,s,0,100\", effects = \"0,0\", classic_id = 1);\n"
            "FighterFx(fighter = " + std::to_string(wolf) + ", weapon = 610, hit = [explosion(500.0)], second = [explosion(600.0)]);\n";
        for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), rows))
            ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
        // The rows are dispatched one by one and installed together, so the install must come
        // after the last of them.
        ASSERT_TRUE(rules::installBuiltRows());
        r.fighter(0).weapon = &r.object("flier");
        r.a().weapon = &r.object("flier");
        r.a().second_delay = 10;
        // With `launched` already set, playback sends no projectile of its own, and as the world
        // holds none there is nothing to wait for.
        r.a().launched = !flies;
        std::vector<int> launches, strikes, hits;
        for (int t = 1; t <= 40 && r.battle().action.kind == BattleActionKind::attack; ++t) {
            const std::size_t flights = r.world->projectiles.size();
            const int before = r.strikes();
            ASSERT_TRUE(playAttackTick(r.battle(), *r.world));
            // Launches are seen by the growth of the list. The first launch belongs to projectile
            // 0 and the second to projectile 1, which the loop below relies on when it marks them
            // as arrived.
            if (r.world->projectiles.size() > flights) launches.push_back(t);
            if (r.strikes() > before) strikes.push_back(t);
            // Each flight lands three ticks after it left.
            for (std::size_t i = 0; i < launches.size(); ++i)
                if (t == launches[i] + 3) r.world->projectiles[i].arrived = 1;
        }
        // Divides by 0.15 to return from world height to the units of the rows, then cuts to whole
        // hundreds: a height of 75 gives 500, and an offset of less than 100 units on top falls
        // away.
        for (const auto& e : r.world->effects) hits.push_back(static_cast<int>(std::lround(e.position.z / 0.15f)) / 100 * 100);
        EXPECT_EQ(r.battle().action.kind, BattleActionKind::aftermath) << flies;
        if (flies) {
            // The first flight on tick 1; the second delay counts from the
            // tick after it, so the second leaves on tick 12.
            EXPECT_EQ(launches, (std::vector<int>{1, 12}));
            // The arrival is marked after tick launch + 3 has been played, so playback sees it on
            // the next one: 1 + 4 = 5 and 12 + 4 = 16.
            EXPECT_EQ(strikes, (std::vector<int>{5, 16}));
            EXPECT_EQ(hits, (std::vector<int>{500, 500}));
        } else {
            EXPECT_TRUE(launches.empty());
            // Without a flight the second delay counts from the first strike: 1 + 10 = 11.
            EXPECT_EQ(strikes, (std::vector<int>{1, 11}));
            EXPECT_EQ(hits, (std::vector<int>{500, 600}));
        }
    }
    // The rows above sit in the program-wide rules, so they are not left for the next test.
    rules::resetRules();
}

TEST(AttackPlayback, ALiftOnAGoneTargetDoesNothingAndTheDropNeedsALift) {
    rules::resetRules();
    PlaybackRig r;
    // The lift asks for a drop after 20 ticks. On a target that is gone neither may begin, so both
    // `lifting` and `drop` stay 0.
    r.a().lift = {"hand", -400.0f, 1, 20, true};
    r.a().lift_target = 2;
    r.a().lift_target_set = true;
    r.fighter(2).gone = true;
    ASSERT_TRUE(playAttackTick(r.battle(), *r.world));
    EXPECT_EQ(r.object("wolf").engine->lift.lifting, 0);
    EXPECT_EQ(r.object("wolf").engine->lift.drop, 0);

    rules::resetRules();
    PlaybackRig s;
    s.a().lift = {"hand", -400.0f, 1, 20, true};
    s.a().lift_target = 2;
    s.a().lift_target_set = true;
    // This delay comes out as the length of the last order in the wolf's queue.
    s.a().after_delay = 9;
    ASSERT_TRUE(playAttackTick(s.battle(), *s.world));
    const world::state::Lift& lift = s.object("wolf").engine->lift;
    EXPECT_EQ(lift.held, &s.object("fox"));
    EXPECT_EQ(lift.point, "hand");
    // The height is scaled into world units on the way: -400 becomes -60.
    EXPECT_FLOAT_EQ(lift.height, -400.0f * 0.15f);
    EXPECT_EQ(lift.drop, 1);
    EXPECT_EQ(lift.drop_clock, 20);
    // The one who is held changes too, taking another idle animation.
    EXPECT_EQ(s.object("fox").engine->idle_override, "delirium");
    ASSERT_FALSE(s.object("wolf").engine->order_queue.empty());
    EXPECT_EQ(s.object("wolf").engine->order_queue.back().ticks, 9u);
}

// The records an attack may add as it plays: effects, flights, texts,
// bursts, sounds, orders and balls.
std::size_t recordCount(const world::state::World& w) {
    // Only a change of the sum between two readings matters. A list that playback can grow must be
    // counted here, or the allocation for its new record would look like a stray one.
    std::size_t n = w.projectiles.size() + w.trails.size() + w.effect_steps.size() + w.effects.size() +
                    w.particle_emitters.size() + w.timed_stamps.size() + w.particle_groups.size() + w.effect_counters.size() + w.anchored_emitters.size() + w.value_animations.size() + w.light_flashes.size() +
                    w.sound_queue.size() + w.delayed_sounds.size() + w.combat_texts.size() +
                    w.recordedAttackEffects.size() + w.attack_effects.size();
    if (w.battle) n += w.battle->text_effects.size() + w.battle->pending_balls.size();
    // Objects without an engine part have no order queue.
    for (const auto& held : w.runtime->objects)
        if (held->engine != nullptr) n += held->engine->order_queue.size();
    return n;
}

TEST(AttackPlayback, AnAttackAllocatesNothingPerTickBeyondItsRecords) {
    rules::resetRules();
    PlaybackRig r;
    // Clears the action the rig filled in and gives the turn to the player, so that startAttack
    // builds the action itself.
    r.battle().action = {};
    r.battle().phase = state::BattlePhase::player;
    // Already facing the fox, so no turn holds the opening.
    script::runtime::angleSlot(r.object("wolf"))->value = script::ScriptValue::ofFloat(1.5707964f);
    ASSERT_TRUE(startAttack(r.battle(), *r.world, 0, &r.object("gun"), {1, 4, 0, 100}));
    int ticks = 0;
    // The limit keeps an attack that never ends from hanging the test.
    while (r.battle().action.kind == BattleActionKind::attack && ticks < 200) {
        // The records are counted outside the two readings of the allocation counter, so only the
        // tick itself is measured.
        const std::size_t records = recordCount(*r.world);
        const std::uint64_t before = testing::allocationCount();
        ASSERT_TRUE(playAttackTick(r.battle(), *r.world));
        const std::uint64_t made = testing::allocationCount() - before;
        ++ticks;
        // A tick that added a record may allocate for it; the others must not allocate at all.
        if (recordCount(*r.world) == records) {
            EXPECT_EQ(made, 0u) << "tick " << ticks;
        }
    }
    EXPECT_EQ(r.battle().action.kind, BattleActionKind::aftermath);
    // Shows that the loop above measured more than a single tick.
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(r.strikes(), 1);
}

}  // namespace
}  // namespace halvren::battle
