// The outcome, the turn change both ways and the side-change pause's
// devices and balls, over the battle rig's four fighters.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/turns/outcome.h"
#include "battle/turns/side_pause.h"
#include "battle/turns/turn_calls.h"
#include "battle/turns/turn_machine.h"
#include "support/battle_rig.h"
#include "world/state/world.h"

namespace halvren::battle {
namespace {

using state::BattlePhase;
using test::BattleRig;

// Script source for the rig. Each hook leaves a trace the tests can read, mostly a fighter's hit
// points. Judge returns its verdict parameter as it is; camp sets none, so there the standing
// fighters decide. Lame ignores the range it is passed and answers with its own parameters, which
// lets each fighter choose what its hooks say.
constexpr const char* kHooks =
    "component Judge for level { param verdict; fn Outcome() { return verdict; }\n"
    "}\n"
    "component Closer for level { fn OnBattleEnd(won) { fighter::SetHp(\"wolf\", 77); } }\n"
    "level camp { attach Closer(); attach Judge(); }\n"
    "level camp_won { attach Judge(verdict = \"won\"); }\n"
    "level camp_lost { attach Judge(verdict = \"lost\"); }\n"
    "level camp_capital { attach Judge(verdict = \"Won\"); }\n"
    "level camp_number { attach Judge(verdict = 1); }\n"
    "component Lame for fighter { param answer; param given; fn CanWalk() { return answer; }\n"
    "    fn WalkRange(range) { return given; } }\n"
    "fighter elk { walk_range = 5; attach Lame(answer = 0, given = 5); }\n"
    "component Leaver for fighter { fn Leaves() { return true; } }\n"
    "fighter crow { hp = 3; attach Leaver(); }\n"
    "fighter hawk { hp = 3; attach Leaver(); }\n"
    "fighter yak { walk_range = 5; attach Lame(answer = 1, given = \" 3 \"); }\n"
    "fighter gnu { walk_range = 5; attach Lame(answer = 1, given = \"three\"); }\n"
    // The level's handler runs first: the game's sees the hit points it set.
    "component Opener for level { fn OnBattleEnd(won) { if (won) { fighter::SetHp(\"owl\", 1); } else {\n"
    "    fighter::SetHp(\"owl\", 2); } } }\n"
    "component Teller for level { fn OnBattleEnd(won) { var int more = 4; if (won) { more = 3; }\n"
    "    fighter::SetHp(\"owl\", fighter::GetHp(\"owl\") * 10 + more); } }\n"
    "level fort { attach Opener(); }\n"
    "level hq { attach Teller(); }\n"
    // Each turn hook writes turn * 10 + 1 for the heroes, + 2 for the enemies.
    "component Clock for level {\n"
    "    fn OnTurnEnd(side, turn) { var int at = 2; if (side == \"hero\") { at = 1; }\n"
    "        fighter::SetHp(\"owl\", turn * 10 + at); }\n"
    "    fn OnTurnStart(side, turn) { var int at = 2; if (side == \"hero\") { at = 1; }\n"
    "        fighter::SetHp(\"bear\", turn * 10 + at); } }\n"
    "level tower { attach Clock(); }\n";

// Adds the scripts above to the rig, which starts with wolf, bear, fox and owl as fighters 0 to 3.
// Fighters a test adds with slot follow from index 4.
struct FlowRig : BattleRig {
    FlowRig() : BattleRig(true, true, kHooks) {}
    // Hooks on a level are heard once the world points at its object, so making the level is not
    // enough.
    void withLevel(std::string_view name = "camp") {
        make("level", name);
        world->level_object = &object(name);
    }
};

TEST(TurnFlow, TheOutcomeAsksTheDeclarationTheScriptsThenTheRule) {
    struct Case {
        const char* name;
        std::function<void(FlowRig&)> before;
        BattlePhase phase;
        bool ended;
        const char* logLine;
    };
    // The cases go through the sources of a verdict in order of rank. With no declaration and no
    // script answer the fighters decide, and the hero's fall is weighed before the enemies', so a
    // common fall is a loss. The owl standing does not prevent a win.
    const Case cases[] = {
        {"both sides stand", nullptr, BattlePhase::appear, false, ""},
        {"the hero fell", [](FlowRig& r) { r.fighter(0).gone = true; }, BattlePhase::lost, true, ""},
        {"no enemy stands", [](FlowRig& r) { r.fighter(1).gone = r.fighter(2).gone = true; }, BattlePhase::won, true, ""},
        {"the last enemy and the hero fall together",
         [](FlowRig& r) { r.fighter(0).gone = r.fighter(1).gone = r.fighter(2).gone = true; }, BattlePhase::lost, true, ""},
        {"a declared win, whatever stands",
         [](FlowRig& r) {
             // Both fields are needed for a win: the first says that a declaration exists, the
             // second which way it went. The loss below sets just the first.
             r.battle().outcomeDeclared = 1;
             r.battle().outcome = 1;
         },
         BattlePhase::won, true, "  Declared: won\n"},
        {"a declared loss",
         [](FlowRig& r) { r.battle().outcomeDeclared = 1; }, BattlePhase::lost, true, "  Declared: lost\n"},
        {"Battle.Outcome says won",
         [](FlowRig& r) {
             r.withLevel("camp_won");
         },
         BattlePhase::won, true, "  Outcome: won\n"},
        {"Battle.Outcome says lost",
         [](FlowRig& r) {
             r.withLevel("camp_lost");
         },
         BattlePhase::lost, true, "  Outcome: lost\n"},
        {"a capital Won keeps the battle going though every enemy fell",
         [](FlowRig& r) {
             // An answer that is neither of the two exact words is still an answer. It leaves the
             // battle running and keeps the rule about standing fighters from being asked, even
             // with both enemies down.
             r.withLevel("camp_capital");
             r.fighter(1).gone = r.fighter(2).gone = true;
         },
         BattlePhase::appear, false, ""},
        {"a number keeps it going too",
         [](FlowRig& r) {
             r.withLevel("camp_number");
             r.fighter(1).gone = r.fighter(2).gone = true;
         },
         BattlePhase::appear, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowRig r;
        // An empty std::function throws when called, so the case without preparation is skipped.
        if (c.before) c.before(r);
        const OutcomeResult result = checkOutcome(r.battle(), *r.world);
        ASSERT_TRUE(result.status);
        EXPECT_EQ(result.ended, c.ended);
        EXPECT_EQ(r.battle().phase, c.phase);
        EXPECT_EQ(r.log(), c.logLine);
    }
}

TEST(TurnFlow, AWinUnlocksTheFightersAndTellsTheLevel) {
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won);
        FlowRig r;
        r.withLevel();
        auto id = script::lookupSymbol("move_locked");
        ASSERT_TRUE(id);
        script::runtime::VarSlot* locked = script::runtime::findObjectVariable(r.object("bear"), *id);
        ASSERT_NE(locked, nullptr);
        // The lock is set on an enemy, which has fallen in the winning pass and stands in the
        // losing one.
        locked->value = script::ScriptValue::ofInt(1);
        r.fighter(won ? 1 : 0).gone = true;
        if (won) r.fighter(2).gone = true;
        const OutcomeResult result = checkOutcome(r.battle(), *r.world);
        ASSERT_TRUE(result.status);
        EXPECT_TRUE(result.ended);
        // The win clears the lock even though the bear is gone, and a loss leaves it.
        EXPECT_EQ(r.var("bear", "move_locked"), won ? "0" : "1");
        // Closer writes 77 whatever the result, so the level hears of both endings.
        EXPECT_EQ(r.var("wolf", "hp"), "77");
    }
}

TEST(TurnFlow, TheHeroesTurnEndsIntoTheEnemiesTurn) {
    FlowRig r;
    r.make("fighter", "elk");
    // Becomes fighter 4, whose walk hooks are asked when the enemies' turn starts.
    r.slot("elk", state::kEnemySide, 6, 4);
    r.battle().phase = BattlePhase::player;
    r.battle().aim_armed = true;
    r.fighter(0).rageTurns = 2;
    r.fighter(1).sleepTurns = 1;
    r.fighter(0).sleepTurns = 1;
    // Both balls start as handled, so the switch has to clear that mark before a pause can take
    // them up again.
    r.battle().pending_balls.push_back({nullptr, 1, 0, 0, 0, 100, {}, 3, 1, 0, true});
    r.battle().pending_balls.push_back({nullptr, 2, 0, 0, 0, 100, {}, 1, 2, 0, true});
    r.battle().decoys.push_back({nullptr, 3, 2, 1, 2, true, false});
    r.battle().decoys.push_back({nullptr, 1, 2, 2, 0, true, false});
    r.battle().decoys.push_back({nullptr, 0, 0, 3, 3, true, false});
    r.battle().decoys.push_back({nullptr, 5, 1, 4, 1, true, false});
    r.fighter(3).gone = true;  // the owl's decoy goes
    // One call does the whole change: it closes the heroes' turn, sets up the enemies' and opens
    // the pause between them.
    ASSERT_TRUE(switchTurnSide(r.battle(), *r.world));
    const state::BattleState& b = r.battle();
    EXPECT_EQ(b.phase, BattlePhase::enemy);
    EXPECT_FALSE(b.aim_armed);
    EXPECT_TRUE(b.state_extension);
    EXPECT_TRUE(b.side_pause.active);
    EXPECT_EQ(b.side_pause.start_delay, 80);
    EXPECT_EQ(b.side_pause.side, 1);
    EXPECT_TRUE(b.side_pause.devices_pass);
    EXPECT_EQ(r.fighter(0).rageTurns, 1);
    EXPECT_EQ(r.fighter(0).sleepTurns, 0);  // the hero wakes at its own side's end
    EXPECT_EQ(r.fighter(1).sleepTurns, 1);  // the enemy sleeps on, and has no moves
    EXPECT_TRUE(r.fighter(1).done);
    EXPECT_EQ(b.pending_balls[0].countdown, 2);
    // A ball already at 1 is not counted to 0 here; a ball blasts at 1, in the pause.
    EXPECT_EQ(b.pending_balls[1].countdown, 1);
    EXPECT_FALSE(b.pending_balls[0].handled);
    // The order of insertion was (3, 2), (1, 2), (0, 0), (5, 1). Without the owl's, row 1 puts x =
    // 5 first, and row 2 follows with columns 1 and 3.
    ASSERT_EQ(b.decoys.size(), 3u);  // by row, then column
    EXPECT_EQ(b.decoys[0].x, 5);
    EXPECT_EQ(b.decoys[1].x, 1);
    EXPECT_EQ(b.decoys[2].x, 3);
    // elk's CanWalk answers 0 and its WalkRange its own range.
    EXPECT_TRUE(r.fighter(4).cannot_walk);
    // The answer 5 equals the elk's walk_range, so no separate range is recorded for the turn.
    EXPECT_FALSE(r.fighter(4).turn_walk_range_set);
    EXPECT_EQ(r.log(), "  wolf: woke up\n  elk: CanWalk false\n");
}

TEST(TurnFlow, ASwitchWhileBusyOrInAnotherPhaseOnlyDropsTheFacingMode) {
    struct Case {
        const char* name;
        BattlePhase phase;
        state::BattleActionKind action;
        BattlePhase after;
        bool requested;
    };
    // An action other than none counts as busy. A request made in the appear phase is remembered,
    // while in the other cases it is not kept. The idle counter phase does move on to the enemies,
    // but without a pause.
    const Case cases[] = {
        {"busy heroes' turn", BattlePhase::player, state::BattleActionKind::walk, BattlePhase::player, false},
        {"enemies' turn", BattlePhase::enemy, state::BattleActionKind::none, BattlePhase::enemy, false},
        {"counter phase, idle", BattlePhase::counter, state::BattleActionKind::none, BattlePhase::enemy, false},
        {"counter phase, busy", BattlePhase::counter, state::BattleActionKind::attack, BattlePhase::counter, false},
        {"appear phase", BattlePhase::appear, state::BattleActionKind::none, BattlePhase::appear, true},
        {"won", BattlePhase::won, state::BattleActionKind::none, BattlePhase::won, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowRig r;
        r.battle().phase = c.phase;
        r.battle().action.set(c.action);
        r.battle().aim_armed = true;
        ASSERT_TRUE(switchTurnSide(r.battle(), *r.world));
        EXPECT_EQ(r.battle().phase, c.after);
        // Holds for each case, including those in which the switch itself is refused.
        EXPECT_FALSE(r.battle().aim_armed);
        EXPECT_EQ(r.battle().switch_requested, c.requested);
        EXPECT_FALSE(r.battle().side_pause.active);
    }
}

// The enemies' turn end counts the turn up, fire and gas down, and the
// first Leaves fighter leaves the grid; the next heroes' turn end removes it.
TEST(TurnFlow, TheEnemiesTurnEndAndTheLeavesFighters) {
    FlowRig r;
    r.make("fighter", "crow");
    r.make("fighter", "hawk");
    // The two become fighters 4 and 5, on neighbouring tiles of row 0.
    r.slot("crow", state::kEnemySide, 6, 0);
    r.slot("hawk", state::kEnemySide, 7, 0);
    r.battle().fireTurns.assign(48, 0);
    r.battle().gasTurns.assign(48, 0);
    r.battle().fireTurns[3] = 2;
    r.battle().gasTurns[5] = 1;
    r.battle().phase = BattlePhase::enemy;
    ASSERT_TRUE(endEnemiesTurn(r.battle(), *r.world));
    // The rig starts in turn 4.
    EXPECT_EQ(r.battle().turn, 5);
    EXPECT_EQ(r.battle().fireTurns[3], 1);
    EXPECT_EQ(r.battle().gasTurns[5], 0);
    EXPECT_TRUE(r.battle().leaves_pending);
    // The crow's tile is free at once, although the fighter itself is removed later. The hawk's
    // tile still holds its index, 5: one fighter leaves at a time.
    EXPECT_EQ(r.battle().grid.cells[6], state::kFreeTile);
    EXPECT_EQ(r.battle().grid.cells[7], 5);
    EXPECT_TRUE(r.battle().side_pause.active);
    EXPECT_EQ(r.battle().side_pause.side, 0);
    EXPECT_EQ(r.log(), "  crow leaves the grid\n");

    // Clears the pause and sets the phase by hand, in place of ticking through the side change.
    r.battle().side_pause = {};
    r.battle().phase = BattlePhase::player;
    ASSERT_TRUE(switchTurnSide(r.battle(), *r.world));
    EXPECT_TRUE(r.fighter(4).gone);
    EXPECT_FALSE(r.fighter(5).gone);
    // The log keeps growing over the test, so the later lines are searched for instead of
    // comparing the whole text.
    EXPECT_NE(r.log().find("  crow removed\n"), std::string::npos);

    r.battle().side_pause = {};
    r.battle().phase = BattlePhase::enemy;
    ASSERT_TRUE(endEnemiesTurn(r.battle(), *r.world));
    // The hawk's turn comes at the next enemies' end, after the crow has been removed.
    EXPECT_NE(r.log().find("  hawk leaves the grid\n"), std::string::npos);
}

// Devices count down once per pause that reaches them and blast at 1; the
// later-placed of two due goes first, the other 91 ticks later.
TEST(TurnFlow, DevicesBlastInTheirPauseLaterPlacedFirst) {
    FlowRig r;
    r.battle().phase = BattlePhase::enemy;
    r.fighter(1).side = state::kNeutralSide;
    r.fighter(2).side = state::kNeutralSide;
    // Both devices are at their last count, so both are due in the same pause.
    r.object("bear").engine->device_number = 1;
    r.object("fox").engine->device_number = 1;
    r.battle().placed_devices.push_back({&r.object("bear"), 4, 1, 1, 1, true, false});
    r.battle().placed_devices.push_back({&r.object("fox"), 1, 4, 2, 2, true, false});
    // The pause is written directly, with no delay and with the device pass on, so the first tick
    // already reaches the devices.
    r.battle().side_pause = {0, 0, 0, 1, true, true};
    ASSERT_TRUE(tickSideChangePause(r.battle(), *r.world));
    EXPECT_EQ(r.log(), "  fox: blast\n");
    EXPECT_TRUE(r.fighter(2).gone);
    EXPECT_EQ(r.battle().side_pause.start_delay, 90);
    EXPECT_TRUE(r.battle().blast_marker.shown);
    // These 90 ticks use up the delay the first blast set and must blast nothing. The tick after
    // them takes the bear.
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(tickSideChangePause(r.battle(), *r.world));
    EXPECT_EQ(r.log(), "  fox: blast\n");
    ASSERT_TRUE(tickSideChangePause(r.battle(), *r.world));
    EXPECT_EQ(r.log(), "  fox: blast\n  bear: blast\n");

    FlowRig unbound;
    // Here the entry's first flag is false and the owl keeps the side the rig gave it. The device
    // is due, and the tick reports an error instead of blasting.
    unbound.battle().placed_devices.push_back({&unbound.object("owl"), 2, 2, 1, 3, false, false});
    unbound.object("owl").engine->device_number = 1;
    unbound.battle().side_pause = {0, 0, 0, 1, true, true};
    const Status failed = tickSideChangePause(unbound.battle(), *unbound.world);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), Error::BombWithoutFighter);
}

TEST(TurnFlow, ADeviceAtThreeBlastsInTheThirdPause) {
    FlowRig r;
    r.fighter(3).side = state::kNeutralSide;
    r.object("owl").engine->device_number = 3;
    r.battle().placed_devices.push_back({&r.object("owl"), 2, 2, 1, 3, true, false});
    for (int pause = 1; pause <= 3; ++pause) {
        SCOPED_TRACE(pause);
        // A handled device is not counted again, so the mark is cleared by hand to make each pass
        // a new pause.
        for (state::PlacedDevice& device : r.battle().placed_devices) device.handled = false;
        r.battle().side_pause = {0, 0, 0, 1, true, true};
        ASSERT_TRUE(tickSideChangePause(r.battle(), *r.world));
        // The number goes 3, 2, 1, 0, and the blast comes in the pass that takes it from 1 to 0.
        // Until then the log stays empty.
        EXPECT_EQ(r.log().empty(), pause < 3);
        // Each count shows the countdown over the device.
        EXPECT_EQ(r.object("owl").engine->device_number, 3 - pause);
        EXPECT_EQ(r.object("owl").engine->device_shown, 1);
    }
    EXPECT_TRUE(r.fighter(3).gone);
}

// A ball at 1 blasts with its stored roll, the others of its weapon take the roll it leaves.
TEST(TurnFlow, ABallBlastsWithItsStoredRoll) {
    FlowRig r;
    script::runtime::ScriptObject* stone = &r.object("stone");
    // Both balls come from the same weapon. The first is at 1 and due, the second at 2 and has a
    // different roll, so a roll that is handed over can be seen.
    r.battle().pending_balls.push_back({stone, 7, 3, 3, 0, 100, {12, 80, false, false, false}, 1, 1, 0, false});
    r.battle().pending_balls.push_back({stone, 8, 5, 3, 0, 100, {3, 10, true, false, false}, 2, 0, 0, false});
    r.battle().side_pause = {0, 0, 0, 1, true, true};
    ASSERT_TRUE(tickSideChangePause(r.battle(), *r.world));
    EXPECT_EQ(r.log(), "turn 4: ball of wolf blasts at 3,3\n");
    ASSERT_EQ(r.battle().pending_balls.size(), 1u);
    // The remaining ball's own 3 and 10 have been replaced by the 12 and 80 of the ball that
    // blasted.
    EXPECT_EQ(r.battle().pending_balls[0].roll.damage, 12);
    EXPECT_EQ(r.battle().pending_balls[0].roll.chance, 80);
    EXPECT_EQ(r.battle().blast_marker.x, 3);
}

// A fighter whose actor never turns idle holds the settle wait for 900
// ticks at most; a deleted one is never waited for.
TEST(TurnFlow, TheSettleWaitSkipsRemovedActorsAndLetsGo) {
    FlowRig r;
    // 5000 lies beyond both the 900 tick limit and the loop's cap, so the order cannot simply run
    // out first.
    r.object("fox").engine->order_wait = 5000;
    r.battle().side_pause = {0, 0, 0, 1, false, true};
    int ticks = 0;
    // The cap of 2000 turns a pause that never closes into a failed count instead of an endless
    // loop.
    while (r.battle().side_pause.active && ticks < 2000) {
        ASSERT_TRUE(tickSideChangePause(r.battle(), *r.world));
        ++ticks;
    }
    // 900 ticks of waiting, and one more that closes the pause.
    EXPECT_EQ(ticks, 901);

    FlowRig removed;
    removed.object("fox").engine->order_wait = 5000;
    // The same long order on a disabled actor holds nothing up: the pause closes on its first
    // tick.
    removed.object("fox").engine->disabled = 1;
    removed.battle().side_pause = {0, 0, 0, 1, false, true};
    ASSERT_TRUE(tickSideChangePause(removed.battle(), *removed.world));
    EXPECT_FALSE(removed.battle().side_pause.active);
}

// An end-turn request ends the heroes' turn at the next idle tick; in the
// counter phase it is only dropped.
TEST(TurnFlow, TheEndTurnRequestWaitsForAnIdleTick) {
    struct Case {
        const char* name;
        BattlePhase phase;
        BattlePhase after;
    };
    const Case cases[] = {{"heroes' turn", BattlePhase::player, BattlePhase::enemy},
                          {"counter phase", BattlePhase::counter, BattlePhase::counter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowRig r;
        r.battle().phase = c.phase;
        r.battle().endTurnRequest = true;
        ASSERT_TRUE(tickBattle(r.battle(), *r.world));
        // The request is cleared in both phases, so one dropped in the counter phase cannot end a
        // later turn.
        EXPECT_FALSE(r.battle().endTurnRequest);
        EXPECT_EQ(r.battle().phase, c.after);
    }
}

// The battle level's end handlers run before the game's, with the same flag.
TEST(TurnFlow, TheLevelHearsTheEndBeforeTheGame) {
    struct Case {
        const char* name;
        bool won;
        const char* owl;
    };
    // Won: the level sets 1, then the game makes 1 * 10 + 3 = 13. Lost: 2 * 10 + 4 = 24. In the
    // reverse order the level's write would come last and leave 1 or 2.
    const Case cases[] = {{"won", true, "13"}, {"lost", false, "24"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowRig r;
        r.withLevel("fort");
        r.make("level", "hq");
        // The object that plays the game is itself made as a level, which is enough for its
        // OnBattleEnd to be called.
        r.world->game_object = &r.object("hq");
        if (c.won) r.fighter(1).gone = r.fighter(2).gone = true;
        else r.fighter(0).gone = true;
        const OutcomeResult result = checkOutcome(r.battle(), *r.world);
        ASSERT_TRUE(result.status);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(r.var("owl", "hp"), c.owl);
    }
}

// BattleWin in the enemies' turn ends the battle at the next idle tick,
// before any enemy plans, whatever stands.
TEST(TurnFlow, AWinDeclaredInTheEnemiesTurnEndsTheBattle) {
    FlowRig r;
    r.battle().phase = BattlePhase::enemy;
    // The call just records the win. The phase changes in the tick that follows, where the outcome
    // is checked, with both enemies still standing.
    r.call("BattleWin", {});
    EXPECT_EQ(r.battle().phase, BattlePhase::enemy);
    ASSERT_TRUE(tickBattle(r.battle(), *r.world));
    EXPECT_EQ(r.battle().phase, BattlePhase::won);
    EXPECT_EQ(r.log(), "  Declared: won\n");
}

// Game.OnTurnEnd at the heroes' end has the number Game.OnTurnStart of the
// enemies then gets; the enemies' end counts it up for the heroes' start.
TEST(TurnFlow, TheTurnNumbersTheTurnHooksHear) {
    FlowRig r;
    r.withLevel("tower");
    r.battle().phase = BattlePhase::player;
    ASSERT_TRUE(switchTurnSide(r.battle(), *r.world));
    // The heroes' end is heard in turn 4: 4 * 10 + 1.
    EXPECT_EQ(r.var("owl", "hp"), "41");
    // The enemies' start is heard within the same switch, before the pause has run, and still in
    // turn 4: 4 * 10 + 2.
    EXPECT_EQ(r.var("bear", "hp"), "42");
    r.battle().side_pause = {};
    ASSERT_TRUE(endEnemiesTurn(r.battle(), *r.world));
    EXPECT_EQ(r.var("owl", "hp"), "42");
    EXPECT_EQ(r.battle().turn, 5);
    // The turn is already 5, but the heroes' start has not been announced: unlike the enemies', it
    // waits for the pause to finish.
    EXPECT_EQ(r.var("bear", "hp"), "42");
    // Ticks until the pause closes. The cap of 500 keeps a stuck pause from hanging the test, and
    // the phase check below would then fail.
    for (int tick = 0; tick < 500 && r.battle().side_pause.active; ++tick)
        ASSERT_TRUE(tickSideChangePause(r.battle(), *r.world));
    EXPECT_EQ(r.battle().phase, BattlePhase::player);
    // Turn 5 for the heroes: 5 * 10 + 1.
    EXPECT_EQ(r.var("bear", "hp"), "51");
}

// A WalkRange answer is read as an integer: blanks around it are dropped,
// a word reads 0 and still differs from the fighter's own range.
TEST(TurnFlow, TheWalkRangeAnswerReadAsAnInteger) {
    struct Case {
        const char* fighter;
        std::int32_t range;
    };
    const Case cases[] = {{"yak", 3}, {"gnu", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fighter);
        FlowRig r;
        r.make("fighter", c.fighter);
        r.slot(c.fighter, state::kEnemySide, 6, 4);
        // Side 1 is the enemies', the side both fighters are placed on.
        ASSERT_TRUE(startFightersTurn(r.battle(), *r.world, 1));
        // Both fighters have a walk_range of 5, so 3 and 0 differ from it and are recorded for the
        // turn. An unreadable word therefore gives a range of 0 instead of falling back to 5.
        EXPECT_TRUE(r.fighter(4).turn_walk_range_set);
        EXPECT_EQ(r.fighter(4).turn_walk_range, c.range);
        EXPECT_FALSE(r.fighter(4).cannot_walk);
    }
}

}  // namespace
}  // namespace halvren::battle
