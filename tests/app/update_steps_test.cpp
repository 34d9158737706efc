// The batch modes tick the world and step the camera through the run loop's
// own update steps, so their pictures stay what play shows.
#include "app/loop/update_steps.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "app/input/input_script.h"
#include "app/loop/run_loop.h"
#include "app/loop/run_modes.h"
#include "app/start/shutdown.h"
#include "data/sound/sound_cache.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"
#include "script/runtime/runtime.h"
#include "world/levels/game_view.h"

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

    // The interactive loop over an input script, on the fixed step.
    Status runLoop(std::string_view text) {
        InputScript script;
        script.text = std::string(text);
        script.active = true;
        app.inputScriptActive = true;
        config::CommandLineOptions options;
        LoopContext context;
        context.renderer = renderer_;
        context.options = &options;
        return runGameLoop(app, context, script, nullptr, false, std::nullopt);
    }

    testing::TempDir dir;
    App app;
};

TEST_F(UpdateStepsTest, RunLoopTicksAndStepsTheCameraThroughTheSteps) {
    // Fixed step: the first frame starts the clock, each of the next three
    // ticks once and steps the camera once.
    ASSERT_TRUE(runLoop("w 3"));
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

// A shot without a scroll of its own settles the camera on the followed
// hero in its 300 steps; the pointer at the window's edge does not scroll it.
TEST_F(UpdateStepsTest, ShotSettlesTheCameraOnTheHeroWithoutEdgeScrolling) {
    world::state::World& w = *app.gameView.world;
    script::runtime::ScriptObject* hero = *w.runtime->createObject("Hero", nullptr);
    w.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
    hero->engine = w.engineRecords.back().get();
    hero->engine->kind = world::state::ObjectKind::actor;
    hero->engine->placed = 1;
    // Isometric: the raised height cancels, so the hero is at (866.03, 354.08).
    for (auto [axis, value] : {std::pair{"x", 1000.0f}, std::pair{"y", 0.0f}, std::pair{"z", -24.0f}})
        ASSERT_TRUE(script::runtime::setObjectVar(*hero, axis, {script::ScriptValue::ofFloat(value), script::VarKind::float_}));
    w.selected_hero = "Hero";
    w.auto_camera = 1;
    app.gameView.backgroundWidth = 2000;
    app.gameView.backgroundHeight = 1500;
    app.gameView.camera.pointer_x = 5.0f;
    config::CommandLineOptions options;
    options.shotPath = dir.file("shot.png");
    ASSERT_TRUE(runBatch(app, options));
    EXPECT_EQ(app.gameView.camera.edge_scroll_off, 1);
    // The follow stops once a sixth of the rest is less than a pixel.
    EXPECT_GT(app.gameView.camera.scroll_x, 866.03f - 320.0f - 6.0f);
    EXPECT_LE(app.gameView.camera.scroll_x, 866.03f - 320.0f);
    EXPECT_GT(app.gameView.camera.scroll_y, 354.08f - 230.0f - 6.0f);
    EXPECT_LE(app.gameView.camera.scroll_y, 354.08f - 230.0f);
}

// A menu frame the run loop draws plays what the menus left for it: the
// menu's click, then a screen's UI sound, once each; other frames leave them.
TEST_F(UpdateStepsTest, MenuFramesPlayTheMenusPendingSounds) {
    std::vector<std::string> asked;
    app.audio.on = true;
    app.audio.cache = std::make_unique<data::SoundCache>([&] {
        data::SoundSource source;
        source.findSound = [&](data::SoundArchive, std::string_view name) -> std::optional<std::uint64_t> {
            asked.emplace_back(name);
            return 4;
        };
        source.decodeSound = [](data::SoundArchive, std::string_view) -> Result<data::Sound> {
            return data::Sound{std::vector<std::int16_t>(22050, 100), 1, 22050};
        };
        return source;
    }());
    app.screenState.emplace();
    app.screenState->menu_clicked = true;
    app.screenState->ui_cue = "invgive";
    ASSERT_TRUE(runLoop("w 2"));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(app.screenState->menu_clicked);
    app.screenState->menu_open = 1;
    ASSERT_TRUE(runLoop("w 2"));
    EXPECT_EQ(asked, (std::vector<std::string>{"menu1", "invgive"}));
    EXPECT_FALSE(app.screenState->menu_clicked);
    EXPECT_TRUE(app.screenState->ui_cue.empty());
    EXPECT_EQ(app.audio.mixer.playing.size(), 2u);
    for (const data::PlayingSound& playing : app.audio.mixer.playing) EXPECT_EQ(playing.category, data::SoundCategory::sfx);
    app.audio.mixer.playing.clear();
}

// --heroes lines the unplaced actors up in view at the scroll before the
// first tick; without it nobody moves.
TEST_F(UpdateStepsTest, HeroesLineTheUnplacedActorsUpInTheView) {
    world::state::World& w = *app.gameView.world;
    std::vector<script::runtime::ScriptObject*> party;
    for (const char* name : {"Kestrov", "Belqa"}) {
        script::runtime::ScriptObject* hero = *w.runtime->createObject(name, nullptr);
        w.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        hero->engine = w.engineRecords.back().get();
        hero->engine->kind = world::state::ObjectKind::actor;
        for (const char* axis : {"x", "y", "z", "angle"})
            ASSERT_TRUE(script::runtime::setObjectVar(*hero, axis, {script::ScriptValue::ofFloat(-1.0f), script::VarKind::float_}));
        party.push_back(hero);
    }
    config::CommandLineOptions options;
    options.shotPath = dir.file("shot.png");
    options.scrollX = 1.0f;  // no settling
    ASSERT_TRUE(runBatch(app, options));
    EXPECT_EQ(script::runtime::positionOf(*party[0]).x, -1.0f);
    app.gameView.camera.scroll_x = 40.0f;
    app.gameView.camera.scroll_y = 10.0f;
    options.heroes = true;
    ASSERT_TRUE(runBatch(app, options));
    for (std::size_t k = 0; k < party.size(); ++k) {
        const float fk = static_cast<float>(k);
        const world::state::Vec3 at =
            world::state::backgroundToWorldAt(w.projection, 40.0f + 280.0f + 40.0f * fk, 10.0f + 300.0f + 10.0f * fk, 0.0f);
        EXPECT_EQ(script::runtime::positionOf(*party[k]).x, at.x) << k;
        EXPECT_EQ(script::runtime::positionOf(*party[k]).y, at.y) << k;
        EXPECT_EQ(party[k]->engine->placed, 1);
    }
}

// The battle's popups are pumped first in each update, before the world's
// videos are taken: the shown flag of the loaded World is cleared.
TEST_F(UpdateStepsTest, TheBattlePopupsComeFirst) {
    const std::span<const UpdateStep> steps = updateSteps();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(std::string_view(steps[0].name), "battle popups");
    EXPECT_EQ(std::string_view(steps[1].name), "world videos");
    app.gameView.world->popup_showing = 1;
    UpdateContext context;
    steps[0].run(app, context);
    EXPECT_EQ(app.gameView.world->popup_showing, 0);
}

// The popup's kept place names an object of the World: a World replaced or
// dropped lets go of it with the play view's other object pointers.
TEST_F(UpdateStepsTest, AReplacedWorldDropsThePopupsKeptPlace) {
    script::runtime::ScriptObject* crate = *app.gameView.world->runtime->createObject("crate", nullptr);
    app.playView.popup_place = {crate, 180.0f, true};
    followWorldChanges(app);
    EXPECT_EQ(app.playView.popup_place.object, crate);  // the same World: kept
    world::closeGameView(app.gameView);
    followWorldChanges(app);
    EXPECT_EQ(app.playView.popup_place.object, nullptr);
    EXPECT_FALSE(app.playView.popup_place.valid);
}

}  // namespace
}  // namespace halvren::app
