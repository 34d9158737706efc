// The run loop's idle chatter step: in play mode, over the ticks the world
// ran, after the world and before the camera; a failure stops the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/start/shutdown.h"
#include "app/loop/update_steps.h"
#include "base/log.h"
#include "support/class_levels.h"
#include "support/failing_allocation.h"
#include "support/level_fixtures.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

class IdleChatterStep : public ::testing::Test {
protected:
    void SetUp() override {
        auto hero = [](int id) {
            return "int classic_id;\nfunction init() { classic_id = " + std::to_string(id) + "; }\n";
        };
        testing::writeClassLevels(dir.file("dat"), {{"camp", {{"kestrov.hro", hero(20)}, {"belqa.hro", hero(21)}}}},
                                  {{"idle_bx_01.dlg", testing::dialogueText({{"Belqa", {"Quiet here."}}})}});
        world::LevelStartRequest request;
        request.startFlag = 1;
        request.requestedHero = "belqa";
        auto started = world::switchLevel(app.gameView, dir.file("dat"), "camp", request);
        ASSERT_TRUE(started) << errorName(started.error());
        app.gameView.view_loaded = true;
        app.playMode = true;
        app.gameView.idle_chatter_ticks = 1799;
    }
    void TearDown() override { releaseApp(app); }

    // One pass of the run loop's update at `now` ms of the world clock.
    void update(std::uint64_t now) {
        UpdateContext context;
        context.now = now;
        for (const UpdateStep& step : updateSteps()) step.run(app, context);
    }
    const UpdateStep& step(std::string_view name) {
        const auto steps = updateSteps();
        return *std::find_if(steps.begin(), steps.end(), [&](const UpdateStep& s) { return s.name == name; });
    }
    world::state::World& w() { return *app.gameView.world; }
    std::string heroAnimation() {
        auto* hero = script::runtime::objectByName(*w().runtime, "belqa");
        return hero != nullptr && hero->engine != nullptr ? hero->engine->current_animation : "no hero";
    }

    testing::TempDir dir;
    App app;
};

TEST_F(IdleChatterStep, RunsBetweenTheWorldAndTheCameraInPlayModeOnly) {
    std::vector<std::string> names;
    for (const UpdateStep& s : updateSteps()) names.emplace_back(s.name);
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("world"), at("idle chatter"));
    EXPECT_LT(at("idle chatter"), at("camera"));
    ASSERT_LT(at("camera"), static_cast<std::ptrdiff_t>(names.size()));

    update(1000);  // starts the world clock: no tick, no chatter
    EXPECT_EQ(app.gameView.idle_chatter_ticks, 1799u);
    app.playMode = false;
    update(1033);
    EXPECT_EQ(w().tick, 1u);
    EXPECT_EQ(app.gameView.idle_chatter_ticks, 1799u);
    EXPECT_EQ(heroAnimation(), "");
    app.playMode = true;
    update(1066);  // the camera's last tick was the first, so one tick counts
    EXPECT_EQ(app.gameView.idle_chatter_ticks, 0u);
    EXPECT_EQ(heroAnimation(), "medicine");
    EXPECT_EQ(w().scriptlet_run.running, 1);
    EXPECT_FALSE(app.gameView.clock.stopped);
}

TEST_F(IdleChatterStep, AFailureLogsItsLineAndStopsTheWorld) {
    w().tick = 1;
    LogCapture log;
    EXPECT_TRUE(testing::runFailingAfter(0, [&] {
        UpdateContext context;
        step("idle chatter").run(app, context);
    }));
    EXPECT_TRUE(log.contains("error: idle chatter failed, game stopped: OutOfMemory")) << log.text();
    EXPECT_TRUE(app.gameView.clock.stopped);
    // A stopped world neither ticks nor chatters; the program goes on.
    update(5000);
    update(6000);
    EXPECT_EQ(w().tick, 1u);
    EXPECT_EQ(heroAnimation(), "");
}

}  // namespace
}  // namespace halvren::app
