// The run loop's level switch: a battle entered interactively waits its
// transition frames and asks for its music, a batch run switches at once,
// and a failed switch stops the game world while the loop runs on.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/shutdown.h"
#include "app/update_steps.h"
#include "base/log.h"
#include "support/class_levels.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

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
        app.gameView.view.world = app.gameView.world.get();
        app.playMode = true;
    }
    void TearDown() override { releaseApp(app); }

    void update(std::uint64_t now) {
        UpdateContext context;
        context.now = now;
        for (const UpdateStep& step : updateSteps()) step.run(app, context);
    }
    std::string level() const { return app.gameView.world ? app.gameView.world->level_name : std::string("none"); }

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
    while (level() == "camp" && frames < 100) {
        update(1000 + 33 * static_cast<std::uint64_t>(++frames));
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
    app.gameView.world->level_to_load = "sunken";
    update(1000);
    EXPECT_TRUE(log.contains("error: level switch failed, game stopped: ")) << log.text();
    EXPECT_TRUE(app.gameView.clock.stopped);
    update(2000);
    update(3000);
    EXPECT_EQ(level(), "none");
}

}  // namespace
}  // namespace halvren::app
