// The batch modes tick the world and step the camera through the run loop's
// own update steps, so their pictures stay what play shows.
#include "app/update_steps.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "app/input_script.h"
#include "app/run_loop.h"
#include "app/run_modes.h"
#include "app/shutdown.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

class UpdateStepsTest : public testing::SoftwareRendererTest {
protected:
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        app.renderer = renderer_;
        app.gameView.world = std::make_unique<world::state::World>();
        app.gameView.view_loaded = true;
    }
    void TearDown() override {
        releaseApp(app);
        SoftwareRendererTest::TearDown();
    }
    void expectCounts(std::uint64_t ticks, std::uint64_t cameraSteps) {
        EXPECT_EQ(app.updateCounts.worldTicks, ticks);
        EXPECT_EQ(app.gameView.world->tick, ticks);
        EXPECT_EQ(app.updateCounts.cameraSteps, cameraSteps);
    }

    testing::TempDir dir;
    App app;
};

TEST_F(UpdateStepsTest, RunLoopTicksAndStepsTheCameraThroughTheSteps) {
    // Fixed step: the first frame starts the clock, each of the next three
    // ticks once and steps the camera once.
    InputScript script;
    script.text = "w 3";
    script.active = true;
    app.inputScriptActive = true;
    config::CommandLineOptions options;
    LoopContext context;
    context.renderer = renderer_;
    context.options = &options;
    ASSERT_TRUE(runGameLoop(app, context, script, nullptr, false, std::nullopt));
    expectCounts(3, 3);
}

TEST_F(UpdateStepsTest, FramesDrawSaveTickAndStepTheCameraPerFrame) {
    config::CommandLineOptions options;
    options.frames = 3;
    options.framesFolder = dir.path();
    options.scrollX = 1.0f;  // no settling first
    ASSERT_TRUE(runBatch(app, options));
    expectCounts(3, 3);
    EXPECT_TRUE(dir.exists("002.png"));
}

TEST_F(UpdateStepsTest, ShotTicksForItsTimeAndSettlesTheCameraWithoutAScroll) {
    struct Case {
        std::uint64_t timeMs;
        float scrollX;
        std::uint64_t ticks, cameraSteps;
    };
    for (const Case& c : {Case{1000, 0.0f, 30, 300}, Case{33, 0.0f, 0, 300}, Case{34, 5.0f, 1, 0}}) {
        app.updateCounts = UpdateCounts{};
        app.gameView.world->tick = 0;
        config::CommandLineOptions options;
        options.shotPath = dir.file("shot.png");
        options.timeMs = c.timeMs;
        options.scrollX = c.scrollX;
        ASSERT_TRUE(runBatch(app, options)) << c.timeMs;
        expectCounts(c.ticks, c.cameraSteps);
    }
}

}  // namespace
}  // namespace halvren::app
