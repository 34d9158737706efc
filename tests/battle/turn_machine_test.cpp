// The battle tick over the battle rig: the transformation's countdowns, the
// tick hook in every phase, the fighters entering one at a time, the turn
// at a walk's end, automatic play and the push waiting for its turn.
#include <gtest/gtest.h>

#include <string>

#include "battle/controls/tile_placement.h"
#include "battle/turns/turn_machine.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "script/symbols.h"
#include "support/battle_rig.h"
#include "support/row_calls.h"
#include "world/state/world.h"

namespace halvren::battle {
namespace {

using state::BattleActionKind;
using state::BattlePhase;
using test::BattleRig;

// The owl's hit points count the level's ticks.
constexpr const char* kTicker =
    "component Ticker for level { fn OnTick() { fighter::SetHp(\"owl\", fighter::GetHp(\"owl\") + 1); } }\n";

struct MachineRig : BattleRig {
    explicit MachineRig(std::string more = {}) : BattleRig(true, true, std::string(kTicker) + more) {}
    void withLevel(std::string_view name) {
        make("level", name);
        world->level_object = &object(name);
    }
    std::int64_t owlHp() { return std::stoll(var("owl", "hp")); }
    Status tick() { return tickBattle(battle(), *world); }
    // Keeps the fighter's actor busy, or lets it go.
    void busy(std::size_t index, bool on) {
        world::state::WorldObject& actor = *fighter(index).object->engine;
        actor.order_wait = on ? 1 : 0;
        if (!on) actor.walk_route.nextPoint = actor.walk_route.points.size();
    }
};

// A row for mode 3 whose who names no object: only the dialog countdown follows.
TEST(TurnMachine, TheTransformationCountsDownToItsDialogue) {
    struct Case {
        const char* name;
        std::int32_t levelMode;
        const char* row;
        int dialogTick;  // the tick the dialogue is asked for; 0: never
        const char* file;
    };
    const Case cases[] = {
        {"dialog_delay 1 starts it in the transformation's tick", 3,
         "dialog_delay = 1, dialog = \"talk\", dialog_file = \"talk.txt\"", 2, "talk.txt"},
        {"dialog_delay 0 never starts it", 3, "dialog_delay = 0, dialog = \"talk\"", 0, ""},
        {"dialog_delay 3 two ticks later, its file the dialog's name", 3, "dialog_delay = 3, dialog = \"talk\"", 4, "talk"},
        {"an empty dialog starts nothing", 3, "dialog_delay = 1", 0, ""},
        {"a mode without a row never transforms", 5, "dialog_delay = 1, dialog = \"talk\"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineRig r(std::string("level camp { mode = ") + std::to_string(c.levelMode) + "; }\n");
        r.withLevel("camp");
        script::Arena arena;
        rules::ExtraRulesBuilder builder;
        rules::RowError code = rules::RowError::notAValue;
        const std::string row =
            std::string("Transform(mode = 3, who = \"nobody\", into = \"fox\", idle = \"idle\", delay = 2, ") + c.row + ")";
        ASSERT_TRUE(rules::parseExtraRow(arena, builder, testing::parseRowCall(arena, row), code)) << rules::rowErrorText(code);
        rules::installExtraRows(builder);
        // The appear phase keeps the dialogue in the world's pending slot
        // while the owl, entered, is still busy.
        r.battle().appearing = {3, true};
        r.busy(3, true);
        r.battle().transformCountdown = 2;
        for (int tick = 1; tick <= 6; ++tick) {
            SCOPED_TRACE(tick);
            ASSERT_TRUE(r.tick());
            const bool asked = c.dialogTick != 0 && tick >= c.dialogTick;
            EXPECT_EQ(r.world->pending_dialog.set != 0, asked);
            if (asked) {
                EXPECT_EQ(r.world->pending_dialog.name, "talk");
                EXPECT_EQ(r.world->pending_dialog.file, c.file);
            }
            if (c.levelMode != 3) {
                EXPECT_EQ(r.battle().transformCountdown, 2);
            }
        }
        if (c.levelMode == 3) {
            EXPECT_EQ(r.battle().transformCountdown, 0);
            EXPECT_EQ(r.battle().dialogCountdown, 0);
        }
        rules::resetRules();
    }
}

TEST(TurnMachine, TheTickHookRunsInEveryPhaseAndInThePause) {
    struct Case {
        const char* name;
        BattlePhase phase;
        bool pause;
    };
    const Case cases[] = {
        {"appear", BattlePhase::appear, false}, {"player", BattlePhase::player, false},
        {"enemy", BattlePhase::enemy, false},   {"counter", BattlePhase::counter, false},
        {"won", BattlePhase::won, false},       {"lost", BattlePhase::lost, false},
        {"the pause", BattlePhase::enemy, true}, {"a pause left on after a win", BattlePhase::won, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineRig r("level camp { attach Ticker(); }\n");
        r.withLevel("camp");
        r.battle().phase = c.phase;
        if (c.pause) {
            r.battle().side_pause = {};
            r.battle().side_pause.active = true;
            r.battle().side_pause.start_delay = 50;
        }
        const std::int64_t before = r.owlHp();
        ASSERT_TRUE(r.tick());
        ASSERT_TRUE(r.tick());
        EXPECT_EQ(r.owlHp(), before + 2);
        if (c.phase == BattlePhase::won || c.phase == BattlePhase::lost) {
            EXPECT_EQ(r.battle().outcome_ticks, 2);
        }
    }
    // Without a level object nothing is asked.
    MachineRig r;
    const std::int64_t before = r.owlHp();
    ASSERT_TRUE(r.tick());
    EXPECT_EQ(r.owlHp(), before);
}

// Three fighters enter one after another, each once the one before it is
// idle; a dialogue asked for meanwhile starts after the last, then the
// opening hands over to the heroes' pause.
TEST(TurnMachine, ThreeEnteringFightersWalkInOneAtATime) {
    MachineRig r;
    r.world->gridReady = true;
    const std::int32_t entries[][3] = {{1, 4, 4}, {2, 0, 5}, {3, 6, 0}};  // bear, fox, owl
    for (const auto& e : entries) {
        state::FighterSlot& slot = r.fighter(std::size_t(e[0]));
        state::clearGridSquare(r.battle().grid, slot.tileX, slot.tileY, slot.footprint);
        slot.appearLater = 1;
        slot.appearFirst = e[1];
        slot.appearSecond = e[2];
    }
    r.world->pending_dialog = {"talk", "talk.txt", 1};
    for (const auto& e : entries) {
        const std::size_t index = std::size_t(e[0]);
        SCOPED_TRACE(index);
        ASSERT_TRUE(r.tick());
        const state::FighterSlot& slot = r.fighter(index);
        EXPECT_TRUE(r.battle().appearing.set);
        EXPECT_EQ(r.battle().appearing.fighter, index);
        EXPECT_EQ(slot.appearLater, 0);
        EXPECT_EQ(slot.tileX, e[1]);
        EXPECT_EQ(slot.tileY, e[2]);
        EXPECT_EQ(state::occupantAt(r.battle().grid, e[1], e[2]), index);
        for (const auto& later : entries)
            if (later[0] > e[0]) {
                EXPECT_EQ(r.fighter(std::size_t(later[0])).appearLater, 1);
            }
        r.busy(index, true);
        ASSERT_TRUE(r.tick());
        EXPECT_EQ(r.battle().appearing.fighter, index);  // still waited for
        r.busy(index, false);
    }
    EXPECT_EQ(r.world->pending_dialog.set, 1);
    ASSERT_TRUE(r.tick());  // the owl is put on its tile; the dialogue starts
    EXPECT_FALSE(r.battle().appearing.set);
    EXPECT_EQ(r.world->pending_dialog.set, 0);
    EXPECT_EQ(r.battle().appear_dialog_running, 1);
    EXPECT_FALSE(r.battle().side_pause.active);
    ASSERT_TRUE(r.tick());
    EXPECT_EQ(r.battle().appear_dialog_running, 0);
    EXPECT_EQ(r.battle().begun, 1);
    EXPECT_TRUE(r.battle().side_pause.active);
    EXPECT_EQ(r.battle().side_pause.side, state::kHeroSide);
    EXPECT_EQ(r.battle().phase, BattlePhase::appear);
}

// At a walk's end only an enemy walking in its own turn turns toward its
// opponent, and smoothly; not when it is attack_locked, frozen or asleep.
TEST(TurnMachine, AWalkEndTurnsOnlyAnEnemyInItsOwnTurn) {
    struct Case {
        const char* name;
        BattlePhase phase;
        std::size_t walker;
        void (*arrange)(MachineRig&);
        bool turns;
    };
    const Case cases[] = {
        {"the fox in the enemies' turn", BattlePhase::enemy, 2, nullptr, true},
        {"the fox pushed in the heroes' turn", BattlePhase::player, 2, nullptr, false},
        {"the fox in the counter phase", BattlePhase::counter, 2, nullptr, false},
        {"an attack_locked fox", BattlePhase::enemy, 2,
         [](MachineRig& r) {
             auto id = script::internName("attack_locked");
             ASSERT_TRUE(id);
             script::runtime::VarSlot* locked = script::runtime::findObjectVariable(r.object("fox"), *id);
             ASSERT_NE(locked, nullptr);
             locked->value = script::ScriptValue::ofInt(1);
         },
         false},
        {"a frozen fox", BattlePhase::enemy, 2, [](MachineRig& r) { r.fighter(2).freezeTurns = 1; }, false},
        {"a sleeping fox", BattlePhase::enemy, 2, [](MachineRig& r) { r.fighter(2).sleepTurns = 1; }, false},
        {"the wolf, a hero, in the enemies' turn", BattlePhase::enemy, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineRig r;
        r.world->gridReady = true;
        for (std::size_t i = 0; i < 4; ++i) moveToTileCentre(*r.world, r.fighter(i));
        // Facing east, away from the opponent straight north or south of it.
        ASSERT_TRUE(script::runtime::setObjectVar(r.object(c.walker == 0 ? "wolf" : "fox"), "angle",
                                                  {script::ScriptValue::ofFloat(0.0f), script::VarKind::float_}));
        if (c.arrange) c.arrange(r);
        r.battle().phase = c.phase;
        r.battle().action.set(BattleActionKind::walk);
        r.battle().action.walker = static_cast<std::uint16_t>(c.walker);
        state::FighterSlot& walker = r.fighter(c.walker);
        if (c.phase == BattlePhase::enemy) walker.done = true;  // no runner step in the same tick
        ASSERT_TRUE(r.tick());
        EXPECT_EQ(r.battle().action.kind == BattleActionKind::walk, false);
        EXPECT_EQ(walker.object->engine->turning != 0, c.turns);
        EXPECT_EQ(r.var(c.walker == 0 ? "wolf" : "fox", "angle"), "0");  // a smooth turn leaves the variable
    }
}

// With automatic play the side runner plays the heroes' turn and a counter
// phase is answered without the player; without it both wait.
TEST(TurnMachine, AutomaticPlayActsForThePlayer) {
    struct Case {
        const char* name;
        BattlePhase phase;
        bool automatic;
        BattlePhase after;
        const char* log;
    };
    const Case cases[] = {
        // The wolf, the only hero able to act, plans nothing (the empty plan) and the side ends.
        {"heroes' turn, automatic", BattlePhase::player, true, BattlePhase::enemy,
         "  AI wolf at 1,1: path 0, strike no, score -2147483648, to foe 0, move 0\n"},
        {"heroes' turn, the player's", BattlePhase::player, false, BattlePhase::player, ""},
        // Nothing to strike back with: the counter is given up.
        {"counter phase, automatic", BattlePhase::counter, true, BattlePhase::enemy, ""},
        {"counter phase, the player's", BattlePhase::counter, false, BattlePhase::counter, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineRig r;
        r.battle().phase = c.phase;
        r.battle().automatic = c.automatic;
        ASSERT_TRUE(r.tick());
        EXPECT_EQ(r.battle().phase, c.after);
        EXPECT_EQ(r.log(), c.log);
    }
}

// A push waits while its pusher turns, then plays its stages: the pusher
// ends on the pushed fighter's old tile, the pushed one on the destination.
TEST(TurnMachine, APushWaitsForThePusherToTurn) {
    MachineRig r;
    r.world->gridReady = true;
    r.battle().phase = BattlePhase::player;
    state::clearGridSquare(r.battle().grid, 2, 2, 1);
    r.fighter(3).tileX = 2;  // the owl east of the wolf
    r.fighter(3).tileY = 1;
    state::fillGridCells(r.battle().grid, 2, 1, 1, 3);
    r.battle().action.set(BattleActionKind::push);
    state::PushPayload& push = r.battle().action.push;
    push.pusher = 0;
    push.pushed = 3;
    push.x = 3;
    push.y = 1;
    push.sound = "pull_wood_box";
    push.sound_delay = 47;
    world::state::WorldObject& pusher = *r.object("wolf").engine;
    world::state::WorldObject& pushed = *r.object("owl").engine;
    pusher.turning = 1;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(r.tick());
    EXPECT_FALSE(r.battle().action.push.started);
    EXPECT_FALSE(r.battle().pending_sound.present);
    pusher.turning = 0;
    ASSERT_TRUE(r.tick());
    EXPECT_TRUE(r.battle().action.push.started);
    EXPECT_TRUE(r.battle().pending_sound.present);
    EXPECT_EQ(r.battle().pending_sound.name, "pull_wood_box");
    EXPECT_EQ(r.battle().pending_sound.countdown, 47u);
    pusher.anim_blocking = 0;
    ASSERT_TRUE(r.tick());  // stage 0: both set walking
    EXPECT_EQ(r.battle().action.push.stage, 1);
    EXPECT_EQ(pusher.walk_animation, "push_walk");
    pusher.walk_route.nextPoint = pusher.walk_route.points.size();
    pushed.walk_route.nextPoint = pushed.walk_route.points.size();
    ASSERT_TRUE(r.tick());  // stage 1: the squares change hands
    EXPECT_EQ(r.battle().action.push.stage, 2);
    EXPECT_EQ(r.fighter(0).tileX, 2);
    EXPECT_EQ(r.fighter(0).tileY, 1);
    EXPECT_EQ(r.fighter(3).tileX, 3);
    EXPECT_EQ(r.fighter(3).tileY, 1);
    EXPECT_EQ(state::occupantAt(r.battle().grid, 1, 1), state::kFreeTile);
    EXPECT_EQ(state::occupantAt(r.battle().grid, 2, 1), 0);
    EXPECT_EQ(state::occupantAt(r.battle().grid, 3, 1), 3);
    EXPECT_EQ(pusher.walk_animation, "walk");
    pusher.anim_blocking = 0;
    ASSERT_TRUE(r.tick());  // stage 2: the aftermath follows
    EXPECT_EQ(r.battle().action.kind, BattleActionKind::aftermath);
}

// A pusher whose animation never ends holds the push 900 ticks at most.
TEST(TurnMachine, APushLetsGoOfAnAnimationThatNeverEnds) {
    MachineRig r;
    r.battle().phase = BattlePhase::player;
    r.battle().action.set(BattleActionKind::push);
    state::PushPayload& push = r.battle().action.push;
    push.pusher = 0;
    push.pushed = 3;
    push.x = 3;
    push.y = 2;
    push.started = true;
    world::state::WorldObject& pusher = *r.object("wolf").engine;
    pusher.anim_blocking = 1;
    for (int i = 0; i < 900; ++i) ASSERT_TRUE(r.tick());
    EXPECT_EQ(r.battle().action.push.stage, 0);
    ASSERT_TRUE(r.tick());
    EXPECT_EQ(r.battle().action.push.stage, 1);
    EXPECT_EQ(r.battle().wait_ticks, 0u);
}

}  // namespace
}  // namespace halvren::battle
