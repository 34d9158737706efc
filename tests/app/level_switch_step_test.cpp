// The run loop's level switch: a battle entered interactively waits its
// transition frames and asks for its music, a batch run switches at once,
// and a failed switch stops the game world while the loop runs on.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/hosts/level_switch_host.h"
#include "app/start/shutdown.h"
#include "app/loop/update_steps.h"
#include "base/log.h"
#include "battle/state/battle_state.h"
#include "support/class_levels.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

// An app already playing in camp, with a battle level beside it to switch to. A case asks for a
// switch by writing level_to_load, then runs a whole update or a single step.
class LevelSwitchStep : public ::testing::Test {
protected:
    void SetUp() override {
        testing::writeClassLevels(dir.file("dat"), {{"camp", {{"camp.lev", "int x;\n"}}},
                                                    {"04__radu_dov", {{"combatlevel.lev", "int round;\n"}}}});
        world::LevelStartRequest request;
        request.startFlag = 1;
        auto started = world::switchLevel(app.gameView, dir.file("dat"), "camp", request);
        ASSERT_TRUE(started) << errorName(started.error());
        app.dataFolder = dir.file("dat");
        app.gameView.view_loaded = true;
        // This is a plain pointer to the world that gameView holds, so it can only be set once
        // switchLevel has made that world.
        app.gameView.view.world = app.gameView.world.get();
        app.playMode = true;
    }
    void TearDown() override { releaseApp(app); }

    // One pass of the run loop: the steps run in list order and share one time, which moves only
    // as far as the caller says.
    void update(std::uint64_t now) {
        UpdateContext context;
        context.now = now;
        for (const UpdateStep& step : updateSteps()) step.run(app, context);
    }
    std::string level() const { return app.gameView.world ? app.gameView.world->level_name : std::string("none"); }

    // Declared before app so that it is destroyed after it: the level folder outlives the app that
    // uses it.
    testing::TempDir dir;
    App app;
};

TEST_F(LevelSwitchStep, ABattleEnteredInteractivelyWaitsItsTransitionFrames) {
    app.gameView.world->level_to_load = "04__radu_dov";
    update(1000);
    EXPECT_TRUE(app.transition.active);
    ASSERT_EQ(app.gameView.world->music_queue.size(), 1u);
    EXPECT_EQ(app.gameView.world->music_queue[0].name, "screenoff4");
    EXPECT_EQ(app.gameView.world->music_queue[0].play_once, 1);
    int frames = 0;
    // The limit of 100 ends the loop if the switch never comes. Time moves 33 per pass, so the
    // first pass runs at 1033 and the eighteenth, which switches, at 1594.
    while (level() == "camp" && frames < 100) {
        update(1000 + 33 * static_cast<std::uint64_t>(++frames));
        // Asked again because the update may just have replaced the world, and the new one's tick
        // is not held to 0.
        if (level() == "camp") {
            EXPECT_EQ(app.gameView.world->tick, 0u);  // the world holds meanwhile
        }
    }
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(level(), "04__radu_dov");
    EXPECT_FALSE(app.transition.active);
}

TEST_F(LevelSwitchStep, ABatchRunSwitchesAtOnce) {
    app.batch = true;
    app.gameView.world->level_to_load = "04__radu_dov";
    ASSERT_TRUE(tickWorld(app));
    EXPECT_EQ(level(), "04__radu_dov");
    EXPECT_FALSE(app.transition.active);
}

TEST_F(LevelSwitchStep, AFailedSwitchStopsTheWorldAndTheLoopRunsOn) {
    LogCapture log;
    // SetUp writes no level of this name, so the switch has nothing to load.
    app.gameView.world->level_to_load = "sunken";
    update(1000);
    EXPECT_TRUE(log.contains("error: level switch failed, game stopped: ")) << log.text();
    EXPECT_TRUE(app.gameView.clock.stopped);
    update(2000);
    update(3000);
    EXPECT_EQ(level(), "none");
}

// The game-over question is asked 90 ticks after a lost battle, or after
// the party's defeat, once the game screen exists and while none is up.
TEST_F(LevelSwitchStep, TheGameOverQuestionComesNinetyTicksAfterALostBattleOrADefeat) {
    struct Case {
        const char* name;
        battle::state::BattlePhase phase;
        std::uint32_t phaseTicks;
        world::state::GameOver defeat;
        bool screen, alreadyUp;
        std::uint8_t requested;
    };
    using battle::state::BattlePhase;
    // Each trigger is tried on both sides of its limit, 89 and 90. The defeat rows use the player
    // phase with 0 phase ticks, so only the defeat counter can raise the question there.
    const Case cases[] = {
        {"lost, 89 ticks", BattlePhase::lost, 89, {}, true, false, 0},
        {"lost, 90 ticks", BattlePhase::lost, 90, {}, true, false, 1},
        {"won, 200 ticks", BattlePhase::won, 200, {}, true, false, 0},
        {"defeated 89 ticks ago", BattlePhase::player, 0, {89, 1}, true, false, 0},
        {"defeated 90 ticks ago", BattlePhase::player, 0, {90, 1}, true, false, 1},
        {"defeat flag off", BattlePhase::player, 0, {500, 0}, true, false, 0},
        {"no game screen", BattlePhase::lost, 90, {}, false, false, 0},
        {"already up", BattlePhase::lost, 90, {}, true, true, 0},
    };
    // No row asks for a level switch, so the world stays the same object and this reference holds
    // to the end.
    world::state::World& w = *app.gameView.world;
    for (const Case& c : cases) {
        w.battle = std::make_unique<battle::state::BattleState>();
        w.inBattle = true;
        w.battle->phase = c.phase;
        w.battle->phase_ticks = c.phaseTicks;
        w.game_over = c.defeat;
        app.screens.resources.game.present = c.screen;
        // Cleared for each row, or a request raised by one would still be set when the next is
        // checked.
        app.playView.game_ui = {};
        app.playView.game_ui.game_over_up = c.alreadyUp ? 1 : 0;
        checkLevelFlow(app, 1000);
        EXPECT_EQ(app.playView.game_ui.game_over_requested, c.requested) << c.name;
    }
    // The run loop's own update asks it.
    w.battle.reset();
    w.inBattle = false;
    w.game_over = {120, 1};
    app.screens.resources.game.present = true;
    app.playView.game_ui = {};
    update(1000);
    EXPECT_EQ(app.playView.game_ui.game_over_requested, 1);
}

}  // namespace
}  // namespace halvren::app
