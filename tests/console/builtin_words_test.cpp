// The fourteen built-in words through the App's table: their answers, the
// settings they change (the same fields as the developer keys) and the
// level check between their two tiers.
#include "console/builtin_words.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/hosts/console_host.h"
#include "app/input/dev_keys.h"
#include "app/loop/run_loop.h"
#include "base/log.h"
#include "battle/controls/tile_placement.h"
#include "world/state/view/camera_projection.h"

namespace halvren::console {
namespace {

// Each test gets a fresh App, runs typed lines through app::runConsoleLine and compares the
// returned log lines, then often the App fields behind them. Settings carry over from one line to
// the next within a test, so the order of calls and table rows matters. Words that need a level
// are run after level() has installed a World; before that they show the refusal path. Messages
// that reach the scrollback without being logged are missing from the returned lines, so tests
// read them from the scrollback's end.
class Words : public ::testing::Test {
protected:
    // Replaces any earlier World, so a reference from a previous call dangles afterwards. The rest
    // of the App stays: clock, layers, camera and scale keep what earlier lines set. The flags
    // only mark a map as present; its cells and sizes must be filled in by the test.
    world::state::World& level(bool walk = false, bool walk2 = false, bool grid = false) {
        app.gameView.world = std::make_unique<world::state::World>();
        app.gameView.view_loaded = true;
        world::state::World& world = *app.gameView.world;
        world.level_name = "01_port";
        world.geometry.walkMap.present = walk;
        world.geometry.walkMap2.present = walk2;
        world.geometry.grid.present = grid;
        return world;
    }
    // The lines a run printed (logged whole, before the scrollback's layout),
    // after checking that its echo went first.
    std::vector<std::string> answer(std::string_view line) {
        // The answers are logged as warnings, so the level is opened to info for the run and put
        // back afterwards; a stricter level set elsewhere would otherwise leave the list empty.
        const LogLevel level = logLevel();
        setLogLevel(LogLevel::info);
        // The old size is the index of the first line this run adds, which is where the echo must
        // stand.
        const std::size_t before = app.console.scrollback.size();
        std::vector<std::string> printed;
        {
            LogCapture log;
            app::runConsoleLine(app, line);
            const std::string prefix = "warning: console: ";
            for (std::size_t at = 0; at < log.text().size();) {
                const std::size_t end = log.text().find('\n', at);
                const std::string logged = log.text().substr(at, end - at);
                // Log lines without the console prefix are skipped, so other messages logged
                // during the run do not count as answers.
                if (logged.rfind(prefix, 0) == 0) printed.push_back(logged.substr(prefix.size()));
                at = end + 1;
            }
        }
        setLogLevel(level);
        EXPECT_GT(app.console.scrollback.size(), before) << line;
        // EXPECT_GT does not stop the test, so this guard keeps the index below in range when
        // nothing was added. The echo keeps the line as typed, capitals included.
        if (app.console.scrollback.size() > before) {
            EXPECT_EQ(app.console.scrollback[before], "> " + std::string(line));
        }
        return printed;
    }
    using Lines = std::vector<std::string>;

    app::App app;
};

TEST_F(Words, FastSetsClampsOrTogglesTheWorldSpeed) {
    level();
    struct Case {
        const char* line;
        std::uint32_t speed;
    };
    // Rows run on the same clock, so each starts from the speed above it. A toggle goes from 1 to
    // 8 and from 8 or 12 to 1. Both zero rows start at 1 and stay there, which shows that 0 and -0
    // are clamped up to 1 and do not toggle. The last row is too large for an integer type and
    // still ends at the cap of 64.
    const Case cases[] = {
        {"fast", 8}, {"fast", 1}, {"fast 0", 1}, {"fast 100", 64}, {"FAST +5", 5}, {"fast 1_2", 12},
        {"fast -3", 1},  // a negative number toggles: from 12 to 1
        {"fast -3", 8}, {"fast abc", 1}, {"fast -0", 1}, {"fast 99999999999999999999999", 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answer(c.line), Lines{"world speed x" + std::to_string(c.speed)}) << c.line;
        EXPECT_EQ(app.gameView.clock.speed, c.speed) << c.line;
    }
}

TEST_F(Words, ScaleTakesAPercentAndRejectsWhatIsNoDecimal) {
    level();
    struct Case {
        const char* line;
        const char* answer;
        float scale;
    };
    // Decimals are held between 20 and 400 percent, so 12.5 and -50 both give 20. Anything else
    // resets to 100 and does not keep the scale before it: nan follows 150 here. The hexadecimal
    // 0x1p7 would be 128 and 1e999 overflows, yet both count as no decimal and give 100, not a
    // clamped value.
    const Case cases[] = {
        {"scale", "model scale 100%", 1.0f},       {"scale 150", "model scale 150%", 1.5f},
        {"scale nan", "model scale 100%", 1.0f},   {"scale 1000", "model scale 400%", 4.0f},
        {"scale 5", "model scale 20%", 0.2f},      {"scale -50", "model scale 20%", 0.2f},
        {"scale abc", "model scale 100%", 1.0f},   {"scale 12.5", "model scale 20%", 0.2f},
        {"scale 250", "model scale 250%", 2.5f},   {"scale inf", "model scale 100%", 1.0f},
        {"scale 0x1p7", "model scale 100%", 1.0f}, {"scale 1e999", "model scale 100%", 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answer(c.line), Lines{c.answer}) << c.line;
        EXPECT_FLOAT_EQ(app.scene.modelScale, c.scale) << c.line;
    }
}

TEST_F(Words, ShowAndHideSwitchTheDebugLayers) {
    const std::string none = "walk off, walk2 off, cells off, areas off, objects off, hud off, depth on, shadows off";
    EXPECT_EQ(answer("show"), Lines{none});  // objects is on, but no level view is loaded
    // Layer names are matched by case, unlike the words themselves: HUD gets the list of names,
    // while SHOW further down works.
    EXPECT_EQ(answer("show HUD"), Lines{"layers: walk walk2 cells areas objects hud depth shadows"});
    // The walk layer needs a level, but hud, depth and shadows switch without one.
    EXPECT_EQ(answer("show walk"), Lines{"no level loaded"});
    EXPECT_EQ(answer("show hud"), Lines{"walk off, walk2 off, cells off, areas off, objects off, hud on, depth on, shadows off"});
    EXPECT_TRUE(app.screens.debugOverlays);
    EXPECT_EQ(answer("hide depth"), Lines{"walk off, walk2 off, cells off, areas off, objects off, hud on, depth off, shadows off"});
    // Depth is stored inverted, so hiding the layer sets the flag.
    EXPECT_TRUE(app.scene.noDepth);
    EXPECT_EQ(answer("SHOW shadows"), Lines{"walk off, walk2 off, cells off, areas off, objects off, hud on, depth off, shadows on"});
    EXPECT_TRUE(app.scene.shadowDebug);

    // Both walk maps are present but no grid, so showing cells leaves that layer off. Objects now
    // reads on without a command, because its setting was on already and a level view is loaded.
    level(true, true, false);
    EXPECT_EQ(answer("show cells"), Lines{"walk off, walk2 off, cells off, areas off, objects on, hud on, depth off, shadows on"});
    answer("show walk");
    // Both walk maps share the one walkOverlay value, so showing walk2 replaces walk. Hiding walk
    // then changes nothing, as the value is 2 and not walk's 1; only hiding walk2 brings it to 0.
    EXPECT_EQ(answer("show walk2"), Lines{"walk off, walk2 on, cells off, areas off, objects on, hud on, depth off, shadows on"});
    EXPECT_EQ(answer("hide walk"), Lines{"walk off, walk2 on, cells off, areas off, objects on, hud on, depth off, shadows on"});
    EXPECT_EQ(app.screens.walkOverlay, 2);
    answer("hide walk2");
    EXPECT_EQ(app.screens.walkOverlay, 0);
    answer("show areas");
    answer("hide objects");
    EXPECT_TRUE(app.screens.showAreas);
    EXPECT_FALSE(app.screens.showObjects);

    // The new World has no first walk map, so showing walk stays off, while the grid now lets
    // cells switch on. Areas on and objects off carry over from the level before.
    level(false, true, true);
    EXPECT_EQ(answer("show walk"), Lines{"walk off, walk2 off, cells off, areas on, objects off, hud on, depth off, shadows on"});
    EXPECT_EQ(answer("show cells"), Lines{"walk off, walk2 off, cells on, areas on, objects off, hud on, depth off, shadows on"});
    answer("hide cells");
    EXPECT_FALSE(app.screens.cellsLayer);
}

// The words and the developer keys change the same settings.
TEST_F(Words, TheDeveloperKeysChangeWhatTheWordsShow) {
    level(true, false, false);
    app::LoopContext context;
    ASSERT_TRUE(app::handleDevKey(app, context, SDLK_F1));
    ASSERT_TRUE(app::handleDevKey(app, context, SDLK_M));
    ASSERT_TRUE(app::handleDevKey(app, context, SDLK_R));
    // Together the three keys have turned on walk, areas and hud, which a fresh level lists as
    // off.
    EXPECT_EQ(answer("show"), Lines{"walk on, walk2 off, cells off, areas on, objects on, hud on, depth on, shadows off"});
    ASSERT_TRUE(app::handleDevKey(app, context, SDLK_EQUALS));
    EXPECT_FLOAT_EQ(app.scene.modelScale, 1.05f);
    // The minus key steps down 0.05 from the value the word wrote, 3.00 to 2.95, so both work on
    // one field.
    answer("scale 300");
    ASSERT_TRUE(app::handleDevKey(app, context, SDLK_MINUS));
    EXPECT_FLOAT_EQ(app.scene.modelScale, 2.95f);
    // Hiding walk puts the overlay back to 0, and the key then moves it on to 1. Had the word kept
    // a state of its own, the key would have started from 1.
    answer("hide walk");
    ASSERT_TRUE(app::handleDevKey(app, context, SDLK_M));
    EXPECT_EQ(app.screens.walkOverlay, 1);
}

TEST_F(Words, MuteFlipsTheMasterVolumeToFull) {
    // With audio off the word refuses and leaves the volume alone. Once audio is on, muting drops
    // 0.4 to 0 and the next mute gives 1.0, so the earlier volume is not remembered.
    app.audio.mixer.masterVolume = 0.4f;
    EXPECT_EQ(answer("mute"), Lines{"no sound"});
    EXPECT_FLOAT_EQ(app.audio.mixer.masterVolume, 0.4f);
    app.audio.on = true;
    EXPECT_EQ(answer("mute"), Lines{"sound off"});
    EXPECT_EQ(app.audio.mixer.masterVolume, 0.0f);
    EXPECT_EQ(answer("Mute"), Lines{"sound on"});
    EXPECT_EQ(app.audio.mixer.masterVolume, 1.0f);
}

TEST_F(Words, PerfPauseAndTheNudges) {
    EXPECT_EQ(answer("perf"), Lines{"perf on (fps and ms per part)"});
    EXPECT_TRUE(app.screens.perfOverlay);
    EXPECT_EQ(answer("perf"), Lines{"perf off"});
    EXPECT_EQ(answer("pause"), Lines{});  // the runner's own line, not logged
    // answer() sees only logged lines, so the refusal has to be read from the scrollback.
    EXPECT_EQ(app.console.scrollback.back(), "no level loaded");
    level();
    EXPECT_EQ(answer("pause"), Lines{"paused"});
    EXPECT_TRUE(app.gameView.clock.paused);
    EXPECT_EQ(answer("pause"), Lines{"running"});
    EXPECT_EQ(answer("impulse"), Lines{"impulse: all active animations"});
    EXPECT_EQ(answer("PlaceHeroes"), Lines{"heroes placed"});
}

TEST_F(Words, UiReportsTheScreensAndScroll) {
    EXPECT_EQ(answer("ui"), Lines{"ui menu false screen none level none transition false (0) modal false"});
    app.gameView.camera.scroll_x = 12.5f;
    app.gameView.camera.scroll_y = 300.0f;
    EXPECT_EQ(answer("scroll"), Lines{"scroll 12.5,300"});
    level();
    // Until the optional screen state exists, the report gives menu false and screen none.
    app.screenState.emplace();
    app.screenState->menu_open = 1;
    app.screenState->menu_screen = world::state::MenuScreen::ingame;
    app.transition.active = true;
    app.transition.step = 7;
    app.playView.game_ui.hero_panel.level_up = 1;
    EXPECT_EQ(answer("UI"), Lines{"ui menu true screen ingame level 01_port transition true (7) modal false"});
    // A pending level_up alone did not count as modal above; with the game resources present and
    // the transition over, it does. The step is still 7 in the App, but an inactive transition is
    // reported as 0.
    app.screens.resources.game.present = true;
    app.transition.active = false;
    EXPECT_EQ(answer("ui"), Lines{"ui menu true screen ingame level 01_port transition false (0) modal true"});
}

TEST_F(Words, BackWritesThePreviousLocationAsTheLevelToLoad) {
    world::state::World& world = level();
    // An empty previous level is refused before anything is written, so level_to_load stays empty.
    EXPECT_EQ(answer("back"), Lines{"no previous location"});
    EXPECT_EQ(world.level_to_load, "");
    app.gameView.previous_level = "02_town";
    EXPECT_EQ(answer("back"), Lines{"back to 02_town"});
    EXPECT_EQ(world.level_to_load, "02_town");
    // A line too long for its buffer is not printed; the switch stands.
    app.gameView.previous_level = std::string(300, 'n');
    EXPECT_EQ(answer("back"), Lines{});
    EXPECT_EQ(world.level_to_load, std::string(300, 'n'));
}

TEST_F(Words, ShadowStatNeedsTheLightTargets) {
    level();
    // Without light targets the word logs nothing, not even zero counts.
    EXPECT_EQ(answer("shadowstat"), Lines{});
    app.gameView.view.light_layers.present = 1;
    app.gameView.view.light_layers.shadow_lit = 1234;
    app.gameView.view.light_layers.shadow_cut_bg = 56;
    EXPECT_EQ(answer("shadowstat"), Lines{"shadow lit 1234 cut_bg 56"});
}

TEST_F(Words, TilePosProjectsATileCentreToTheScreen) {
    EXPECT_EQ(answer("tilepos 1 2"), Lines{});
    world::state::World& world = level();
    EXPECT_EQ(answer("tilepos 1 2"), Lines{"no combat map"});
    world.geometry.grid.present = true;
    world.geometry.grid.width = world.geometry.grid.height = 8;
    // One cell for each tile of the 8 by 8 grid.
    world.geometry.grid.cells.assign(64, 0);
    world.geometry.grid.xSize = world.geometry.grid.ySize = 40.0f;
    world.geometry.grid.centerX = 100.0f;
    world.geometry.grid.centerY = 50.0f;
    app.gameView.camera.scroll_x = 10.0f;
    app.gameView.camera.scroll_y = 20.0f;
    app.gameView.camera.zoom = 2.0f;
    // Works out the answer separately from the word: half a tile is added to reach the centre, the
    // point is projected, the scroll is taken off, and the zoom is applied about 320,240. A
    // projected x of 350 gives (350 - 10 - 320) * 2 + 320 = 360. The tile must lie on the grid,
    // since the result of tilePoint is dereferenced unchecked.
    const auto expected = [&](float x, float y) {
        const world::state::Vec3 centre = *battle::tilePoint(world, x + 0.5f, y + 0.5f);
        const world::state::Vec2 p = world::state::projectToBackground(world.projection, centre);
        return "tile " + shortestFloat(x) + "," + shortestFloat(y) + " screen " +
               shortestFloat((p.x - 10.0f - 320.0f) * 2.0f + 320.0f) + "," + shortestFloat((p.y - 20.0f - 240.0f) * 2.0f + 240.0f);
    };
    // A missing coordinate, one that is no number and nan all count as 0, while a fraction such as
    // 2.5 is kept.
    EXPECT_EQ(answer("tilepos 3"), Lines{expected(3.0f, 0.0f)});
    EXPECT_EQ(answer("tilepos 2.5 x"), Lines{expected(2.5f, 0.0f)});
    EXPECT_EQ(answer("TILEPOS nan 4"), Lines{expected(0.0f, 4.0f)});
    EXPECT_NE(expected(3.0f, 0.0f), expected(0.0f, 0.0f));
}

TEST_F(Words, TheSecondTierRunsOnlyWithALevelView) {
    for (const char* word : {"impulse", "placeheroes", "fast", "scale", "back", "shadowstat", "pause"}) {
        EXPECT_EQ(answer(word), Lines{}) << word;
        EXPECT_EQ(app.console.scrollback.back(), "no level loaded") << word;
    }
    // The loop ran both pause and fast, which would have left the clock paused and at speed 8 had
    // the refusal come after the change.
    EXPECT_FALSE(app.gameView.clock.paused);
    EXPECT_EQ(app.gameView.clock.speed, 1u);
    level();
    // Twelve letters: looked up in the map, not the built-in word.
    EXPECT_EQ(answer("placeheroess"), Lines{"unknown command placeheroess (try help)"});
}

}  // namespace
}  // namespace halvren::console
