/*
 * Runs startAttack on a small battle and checks the state it leaves behind: the attacker's turn,
 * rage and walked distance, the roll and payload of the action, the close-up camera and the
 * cleared aiming data. StartRig lays out the field with the lynx in slot 4, and the tests change
 * slots, phase or screen boxes before they call start. Script hooks report through the owl's hit
 * points, which the rig sets to 0, so one number tells which hooks ran and in what order. The
 * rules live outside the rig, so every test resets them before it builds one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/program_random.h"
#include "battle/attack/attack_playback.h"
#include "battle/attack/attack_start.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using state::AimTile;
using state::BattleActionKind;

// The owl's hit points mark the hooks that ran: 7 ExtraAction, 8 + n the
// n-th dodge.
constexpr const char* kStartSource =
    "component Eager for fighter { fn ExtraAction() { fighter::SetHp(\"owl\", 7); return true; } }\n"
    "component Nimble for fighter { fn CanBeStruck(from_tile) { return false; }\n"
    "    fn OnDodge(attacker) { fighter::SetHp(\"owl\", fighter::GetHp(\"owl\") + 1); } }\n"
    "fighter lynx { hp = 10; attach Eager(); }\n"
    "fighter hare { hp = 10; attach Nimble(); }\n"
    "weapon gun { class = pistol; max_damage = 20; owner = \"lynx\"; place = 11; }\n"
    "weapon grenade { class = grenade; max_damage = 30; owner = \"lynx\"; }\n";

// The rig's fighters, and lynx, a hero at (2, 4) that may act twice, and
// hare, an enemy at (3, 4) that dodges.
struct StartRig : test::BattleRig {
    // Slots are filled after the rig's own fighters, which hold 1 (bear), 2 (fox) and 3 (owl), so
    // the lynx lands in 4. The tests address fighters by these numbers, and adding a slot ahead of
    // the lynx would shift them.
    StartRig() : BattleRig(true, true, kStartSource) {
        for (const char* name : {"lynx", "hare"}) make("fighter", name);
        for (const char* name : {"gun", "grenade"}) make("weapon", name);
        slot("lynx", state::kHeroSide, 2, 4);
        slot("hare", state::kEnemySide, 3, 4);
        battle().phase = state::BattlePhase::player;
        // The reach and the aim candidate are leftovers planted on purpose: a start has to wipe
        // them, and the test of the action's timing could not see that on an empty battle.
        battle().reachMap.assign(48, 2.0f);
        battle().aim_candidates = {{3, 4, 0, 100}};
        battle().aim_candidate_count = 1;
        fighter(4).weapon = &object("gun");
        // Both delays live on the gun as script variables and come back in the payload, 12 as
        // hit_delay and 3 as flash_tick.
        for (auto [name, value] : {std::pair{"hit_delay", 12}, std::pair{"flash_delay", 3}}) {
            const auto id = script::internName(name);
            EXPECT_TRUE(id);
            EXPECT_TRUE(script::runtime::setObjectVar(object("gun"), name, {ScriptValue::ofInt(value), script::VarKind::int_}));
        }
        setHp("owl", 0);
    }
    // Writes into a variable that must already exist: neither the symbol lookup nor the variable
    // lookup is checked before it is dereferenced.
    void setHp(std::string_view name, std::int32_t hp) {
        script::runtime::findObjectVariable(object(name), *script::lookupSymbol("hp"))->value = ScriptValue::ofInt(hp);
    }
    // Puts a fighter on another tile and keeps the grid in step with its slot. The old squares are
    // cleared first, while the slot still holds the old tile and footprint; after the overwrite
    // they could no longer be found. The fighter ends with a footprint of 1, whatever it had
    // before.
    void move(std::size_t index, std::int32_t x, std::int32_t y) {
        state::FighterSlot& s = fighter(index);
        state::clearGridSquare(battle().grid, s.tileX, s.tileY, s.footprint);
        s.tileX = x;
        s.tileY = y;
        s.footprint = 1;
        state::fillGridCells(battle().grid, x, y, 1, static_cast<std::uint16_t>(index));
    }
    Status start(std::uint16_t attacker, std::string_view weapon, AimTile aim) {
        return startAttack(battle(), *world, attacker, &object(weapon), aim);
    }
};

// Each case attacks twice with the same fighter. In the player's phase the first attack asks
// ExtraAction and leaves the turn open, and the second finds extra_action_used set and ends it.
// Automatic play and the enemies' phase end the turn at once without asking, and a counter leaves
// it alone both times.
TEST(StartAttack, AnExtraActionKeepsAHerosTurnOnceInThePlayersPhaseOnly) {
    struct Case {
        const char* name;
        state::BattlePhase phase;
        bool automatic;
        bool asked;
        bool doneFirst, doneSecond;
    };
    const Case cases[] = {
        {"player's phase", state::BattlePhase::player, false, true, false, true},
        {"automatic play", state::BattlePhase::player, true, false, true, true},
        {"enemies' phase", state::BattlePhase::enemy, false, false, true, true},
        {"counter phase", state::BattlePhase::counter, false, false, false, false},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        StartRig r;
        r.battle().phase = c.phase;
        r.battle().automatic = c.automatic;
        // A nonzero distance makes the reset visible: a granted extra action gives the hero its
        // walk back as 0, while the other cases keep 2.5.
        r.fighter(4).walked = 2.5f;
        ASSERT_TRUE(r.start(4, "gun", {1, 4, 0, 100})) << c.name;
        // The fox on the aim tile has no dodge hook, so the owl reads exactly 7 if ExtraAction ran
        // and 0 if it did not.
        EXPECT_EQ(r.var("owl", "hp"), c.asked ? "7" : "0") << c.name;
        EXPECT_EQ(r.fighter(4).done, c.doneFirst) << c.name;
        EXPECT_EQ(r.fighter(4).extra_action_used, c.asked) << c.name;
        EXPECT_EQ(r.fighter(4).walked, c.asked ? 0.0f : 2.5f) << c.name;
        ASSERT_TRUE(r.start(4, "gun", {1, 4, 0, 100})) << c.name;
        EXPECT_EQ(r.fighter(4).done, c.doneSecond) << c.name;
    }
    // An enemy's attack never asks.
    rules::resetRules();
    StartRig r;
    r.fighter(2).weapon = &r.object("gun");
    ASSERT_TRUE(r.start(2, "gun", {2, 4, 0, 100}));
    EXPECT_EQ(r.var("owl", "hp"), "0");
    EXPECT_TRUE(r.fighter(2).done);
}

// With two rage turns the rolls go enraged, enraged, plain: the count is 2, then 1, then 0 when
// each roll is made. Taking the turn off before the roll would lose the second enraged attack.
TEST(StartAttack, RageCountsDownAfterTheRollAndAHerosCloseUpNeedsANeighbour) {
    rules::resetRules();
    StartRig r;
    r.fighter(4).rageTurns = 2;
    const std::vector<bool> enraged = {true, true, false};
    for (std::size_t i = 0; i < enraged.size(); ++i) {
        // The second attack would otherwise leave the turn ended, so the flag is put back and each
        // pass starts alike.
        r.fighter(4).done = false;
        ASSERT_TRUE(r.start(4, "gun", {1, 4, 0, 100}));
        EXPECT_EQ(r.battle().action.attack.roll.enraged, enraged[i]) << i;
    }
    // The third attack began at 0, so this also shows that the count does not run below it.
    EXPECT_EQ(r.fighter(4).rageTurns, 0);

    struct Case {
        const char* name;
        std::uint16_t attacker;
        AimTile aim;
        bool closeUp;
    };
    const Case cases[] = {
        {"a hero at a diagonal neighbour", 4, {3, 5, 0, 100}, true},
        {"a hero at a side neighbour", 4, {1, 4, 0, 100}, true},
        {"a hero two tiles away", 4, {4, 4, 0, 100}, false},
        {"an enemy at a neighbour", 2, {2, 4, 0, 100}, false},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        StartRig s;
        s.move(3, 3, 5);  // the owl diagonal to the lynx
        s.move(1, 4, 4);  // the bear two tiles away
        // One rage turn makes every strike here an enraged one, which leaves side and distance as
        // the differences between the cases.
        s.fighter(c.attacker).rageTurns = 1;
        s.fighter(c.attacker).weapon = &s.object("gun");
        ASSERT_TRUE(s.start(c.attacker, "gun", c.aim)) << c.name;
        EXPECT_EQ(s.world->attack_camera.on, c.closeUp ? 1 : 0) << c.name;
        EXPECT_EQ(s.world->attack_camera.hold, 0) << c.name;
    }
}

// The drawing fills the actors' screen boxes; here the test sets them as
// the previous frame would have left them. The lynx's box, joined with the
// box of the fighter on the aim tile, frames the close-up when the union is
// less than 640 by 480; a coordinate of the lynx's that is not a number
// takes the other's. A box too large sets nothing, even where the projected
// midpoint would; with no box of the lynx's the midpoint is used.
TEST(StartAttack, TheCloseUpFramesTheActorsScreenBoxes) {
    using world::state::ScreenBox;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        ScreenBox lynx, hare;
        AimTile aim;
        bool on;
        float x, y;
    };
    // Box values are left, top, right, bottom and a valid flag. In the second case the union spans
    // 100 to 200 across and 40 to 140 down, so its middle is (150, 90). In the fourth the lynx's
    // left and bottom drop out, the span across becomes 150 to 200 and the middle moves to 175.
    // The limit is strict: 640 wide is refused, and 639.5 passes with its middle at 319.75.
    const Case cases[] = {
        {"the lynx's box alone, the fox boxless", {100, 50, 140, 130, 1}, {}, {1, 4, 0, 100}, true, 120, 90},
        {"the union with the hare's", {100, 50, 140, 130, 1}, {150, 40, 200, 140, 1}, {3, 4, 0, 100}, true, 150, 90},
        {"the hare's box not valid", {100, 50, 140, 130, 1}, {150, 40, 200, 140, 0}, {3, 4, 0, 100}, true, 120, 90},
        {"a lynx coordinate not a number", {nan, 50, 140, nan, 1}, {150, 40, 200, 140, 1}, {3, 4, 0, 100}, true, 175, 90},
        {"a hare coordinate not a number", {100, 50, 140, 130, 1}, {nan, 40, nan, 140, 1}, {3, 4, 0, 100}, true, 120, 90},
        {"a lone lynx coordinate not a number", {nan, 50, 140, 130, 1}, {}, {1, 4, 0, 100}, false, 0, 0},
        {"the union 640 wide", {0, 50, 140, 130, 1}, {150, 40, 640, 140, 1}, {3, 4, 0, 100}, false, 0, 0},
        {"the union 639.5 wide", {0, 50, 140, 130, 1}, {150, 40, 639.5f, 140, 1}, {3, 4, 0, 100}, true, 319.75f, 90},
        {"the lynx's box 480 high", {100, 0, 140, 480, 1}, {}, {1, 4, 0, 100}, false, 0, 0},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        StartRig r;
        r.fighter(4).rageTurns = 1;
        r.object("lynx").engine->screen_box = c.lynx;
        r.object("hare").engine->screen_box = c.hare;
        // Old coordinates and counters must not leak into the new close-up, so the checks below
        // want fresh values for x and y and 0 for countdown and hold.
        r.world->attack_camera = {7, 8, 5, 1, 0};  // a held close-up left from before
        ASSERT_TRUE(r.start(4, "gun", c.aim)) << c.name;
        const world::state::AttackCamera& camera = r.world->attack_camera;
        EXPECT_EQ(camera.on, c.on ? 1 : 0) << c.name;
        if (!c.on) continue;
        EXPECT_FLOAT_EQ(camera.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(camera.y, c.y) << c.name;
        EXPECT_EQ(camera.countdown, 0) << c.name;
        EXPECT_EQ(camera.hold, 0) << c.name;
    }
    // Without the lynx's box the projected midpoint frames the same strike.
    rules::resetRules();
    StartRig r;
    r.fighter(4).rageTurns = 1;
    r.object("hare").engine->screen_box = {150, 40, 200, 140, 1};
    ASSERT_TRUE(r.start(4, "gun", {3, 4, 0, 100}));
    EXPECT_EQ(r.world->attack_camera.on, 1);
    // 150 is the x that the union of both boxes gives in the second case, so another value shows
    // that the boxes were not used.
    EXPECT_NE(r.world->attack_camera.x, 150.0f);
}

TEST(StartAttack, AFighterThatRefusesTheStrikeDodgesPerTileAndTheRollMisses) {
    rules::resetRules();
    StartRig r;
    // The grenade's 3 x 3 zone around (2, 3) keeps the hare's tile (3, 4)
    // and the fox's (1, 4); only the hare refuses.
    programRandomSeed(3);
    ASSERT_TRUE(r.start(4, "grenade", {2, 3, 0, 100}));
    // The sum also fixes the order. ExtraAction writes a flat 7 and the dodge adds 1, so a dodge
    // that came first would be overwritten and leave 7.
    EXPECT_EQ(r.var("owl", "hp"), "8");  // 7 from the lynx's extra action, one dodge
    // One refusing fighter in the zone is enough to make the roll miss, although the fox does not
    // refuse.
    EXPECT_TRUE(r.battle().action.attack.roll.missed);
}

TEST(StartAttack, TheActionTakesTheTimingAndTheReachIsGone) {
    rules::resetRules();
    StartRig r;
    ASSERT_TRUE(r.start(4, "gun", {1, 4, 0, 100}));
    const state::AttackPayload& a = r.battle().action.attack;
    EXPECT_EQ(r.battle().action.kind, BattleActionKind::attack);
    EXPECT_EQ(a.attacker, 4);
    EXPECT_EQ(a.weapon, &r.object("gun"));
    EXPECT_EQ(a.hit_delay, 12);
    EXPECT_EQ(a.flash_tick, 3);
    EXPECT_TRUE(a.flash_pending);
    EXPECT_FALSE(a.lift_target_set);
    EXPECT_EQ(a.tick, 0);
    EXPECT_FALSE(a.launched || a.struck);
    // The rig filled the map with 2, so -1 in every cell means the start rewrote it.
    for (float reach : r.battle().reachMap) EXPECT_EQ(reach, -1.0f);
    EXPECT_TRUE(r.battle().aim_candidates.empty());
    EXPECT_EQ(r.battle().aim_candidate_count, 0u);
}

// A hornet's strike lifts the fighter on the aim tile, which turns to face
// it; aimed at an empty tile it lifts nobody and turns nothing.
TEST(StartAttack, AMonsterLiftTargetsOnlyAFighterOnTheAimTile) {
    for (const bool empty : {false, true}) {
        rules::resetRules();
        StartRig r;
        ScriptObject& hornet = r.object("bear");
        const auto id = script::internName("classic_id");
        ASSERT_TRUE(id);
        // The bear may or may not have a classic_id already, so the value is changed in place if
        // it exists and created if it does not.
        if (auto* slot = script::runtime::findObjectVariable(hornet, *id)) slot->value = ScriptValue::ofInt(128);
        else ASSERT_TRUE(script::runtime::setObjectVar(hornet, "classic_id", {ScriptValue::ofInt(128), script::VarKind::int_}));
        r.fighter(1).weapon = &r.object("gun");
        r.battle().phase = state::BattlePhase::enemy;
        // A known starting angle shows whether the fox was turned.
        script::runtime::angleSlot(r.object("fox"))->value = ScriptValue::ofFloat(0.25f);
        ASSERT_TRUE(r.start(1, "gun", empty ? AimTile{6, 5, 0, 100} : AimTile{1, 4, 0, 100}));
        const state::AttackPayload& a = r.battle().action.attack;
        // The lift is active in both runs because it comes from the attacker's row; whether
        // someone is there to be lifted is told by lift_target_set alone.
        ASSERT_TRUE(a.lift.active) << "the hornet's row lifts";
        EXPECT_EQ(a.lift_target_set, !empty);
        const float angle = script::runtime::valueAsFloat(script::runtime::angleSlot(r.object("fox"))->value);
        if (empty) {
            EXPECT_FLOAT_EQ(angle, 0.25f);
        } else {
            // Slot 2 is the fox, which stands on the aim tile (1, 4).
            EXPECT_EQ(a.lift_target, 2);
            EXPECT_NE(angle, 0.25f);
        }
    }
}

}  // namespace
}  // namespace halvren::battle
