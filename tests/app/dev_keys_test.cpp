// The developer keys "[" and "]": stepping through the level archives in the
// viewer, wrapping at both ends, gated by play mode and the open console;
// in process through handleEvent and end to end through an --input script.
#include "app/input/dev_keys.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/input/event_routing.h"
#include "app/start/level_archives.h"
#include "app/hosts/level_view_entry.h"
#include "app/loop/run_loop.h"
#include "app/start/shutdown.h"
#include "base/fs.h"
#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "script/runtime/runtime.h"
#include "world/state/view/camera_projection.h"
#include "world/state/world.h"
#include "support/isolated_run.h"
#include "support/jpeg_fixture.h"
#include "support/run_program.h"
#include "support/sample_archives.h"
#include "ui/archive_viewer.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

// Feeds key-down events to handleEvent on an App that has a renderer but no running loop, then
// reads the outcome from the App's own fields. Archives are written to a temporary folder, listed
// into app.levelArchives and opened with selectLevelView, so the files must exist before the list
// is built and the list before a view is selected. DevKeys uses three one-picture levels told
// apart by width; DevKeyTable uses one level with a three-frame sprite, plus hand-made Worlds for
// keys that need a level. The last test runs the program with a key script and reads pixels of its
// screenshots.
struct Level {
    const char* name;
    std::uint32_t width, height;
    std::uint8_t r, g, b;
};
// Each level's background has its own size and colour, so a view shows which one it is.
constexpr Level kLevels[] = {{"a", 64, 48, 255, 0, 0}, {"b", 80, 60, 0, 255, 0}, {"c", 96, 72, 0, 0, 255}};

// Builds the folder tree that both the fixture and the end-to-end run use. SetUp expects a list of
// exactly three archives, so the common folder written here must not count as a level.
void writeThreeLevels(const testing::TempDir& dir) {
    testing::writeDatArchive(dir.file("dat/common/other.dat"), {});
    for (const Level& level : kLevels) {
        const std::vector<std::uint16_t> pixels(std::size_t{level.width} * level.height,
                                                testing::rgb565(level.r, level.g, level.b));
        const std::string name = level.name;
        testing::writeDatArchive(dir.file("dat/" + name + "/sprite.dat"),
                                 {{"background\\" + name + ".bkg",
                                   testing::writeBackground(level.width, level.height,
                                                            {{0, 0, level.width, level.height, pixels}})}});
    }
}

// Starts with the list filled but no view selected; a test calls selectLevelView itself to choose
// its starting level.
class DevKeys : public testing::SoftwareRendererTest {
protected:
    // The base SetUp runs first because renderer_ comes from it. A failed ASSERT here makes
    // GoogleTest skip the test body, so the tests can rely on three archives.
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        writeThreeLevels(dir);
        app.renderer = renderer_;
        app.dataFolder = dir.file("dat");
        auto archives = listLevelArchives(app.dataFolder);
        ASSERT_TRUE(archives);
        ASSERT_EQ(archives->size(), 3u);
        app.levelArchives = *archives;
    }
    void TearDown() override {
        releaseApp(app);
        SoftwareRendererTest::TearDown();
    }
    // Sends one key-down and hands handleEvent's error back, so a test can demand success or
    // failure. The LoopContext is new for each press; whatever one press leaves for the next must
    // live in app.
    Status press(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.key = key;
        event.key.down = true;
        LoopContext context;
        auto routed = handleEvent(app, context, event);
        if (!routed) return routed.error();
        EXPECT_FALSE(routed->quit);
        return {};
    }
    // The width of the picture the viewer shows: the level's own.
    std::uint32_t shownWidth() const {
        const auto& image = app.screens.viewer.image;
        // 0 stands for no picture at all. No level is 0 wide, so it cannot match an expected
        // width.
        return image.sizes.empty() ? 0 : image.sizes[0].width;
    }

    testing::TempDir dir;
    App app;
};

TEST_F(DevKeys, BracketsStepThroughTheArchivesUnlessSwallowed) {
    struct Case {
        const char* what;
        bool playMode, consoleOpen;
        std::size_t from;
        SDL_Keycode key;
        // Like from, an index into both app.levelArchives and kLevels, which works because the
        // list comes back in the order a, b, c.
        std::size_t to;
    };
    const Case cases[] = {
        {"[ at the first opens the last", false, false, 0, SDLK_LEFTBRACKET, 2},
        {"] at the last opens the first", false, false, 2, SDLK_RIGHTBRACKET, 0},
        {"] in the middle", false, false, 1, SDLK_RIGHTBRACKET, 2},
        {"[ in the middle", false, false, 1, SDLK_LEFTBRACKET, 0},
        {"play mode swallows [", true, false, 0, SDLK_LEFTBRACKET, 0},
        {"play mode swallows ]", true, false, 1, SDLK_RIGHTBRACKET, 1},
        {"the open console takes ]", false, true, 0, SDLK_RIGHTBRACKET, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The start is set by a direct call, not by keys, since the play mode or open console of
        // the previous row is still in force and would swallow them.
        ASSERT_TRUE(selectLevelView(app, c.from));
        app.playMode = c.playMode;
        app.console.open = c.consoleOpen;
        ASSERT_TRUE(press(c.key));
        EXPECT_EQ(app.screens.viewer.archiveIndex, c.to);
        // The index alone could change without a reload; the width, 96 for index 2, shows that the
        // picture changed with it.
        EXPECT_EQ(shownWidth(), kLevels[c.to].width);
    }
}

TEST_F(DevKeys, AnArchiveThatCannotBeOpenedIsTheKeysError) {
    app.levelArchives.push_back("gone/sprite.dat");
    ASSERT_TRUE(selectLevelView(app, 2));
    const Status stepped = press(SDLK_RIGHTBRACKET);
    ASSERT_FALSE(stepped);
    // The index moves even though opening failed. Were it left at 2, the next press would land on
    // the same missing archive again instead of going from 3 to 0.
    EXPECT_EQ(app.screens.viewer.archiveIndex, 3u);
    EXPECT_FALSE(app.screens.viewer.archiveOpen);
    // The list itself is untouched: the next step wraps to the first archive.
    ASSERT_TRUE(press(SDLK_RIGHTBRACKET));
    EXPECT_EQ(app.screens.viewer.archiveIndex, 0u);
    EXPECT_EQ(shownWidth(), kLevels[0].width);
}

// One level whose archive holds a sprite of three frames before its background.
class DevKeyTable : public testing::SoftwareRendererTest {
protected:
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        testing::writeDatArchive(dir.file("dat/common/other.dat"), {});
        const std::vector<std::uint16_t> pixels(std::size_t{64} * 48, testing::rgb565(255, 0, 0));
        // Entry order matters: the sprite is position 0 and the background position 1, which the
        // arrow test counts on. The three frames are 1, 2 and 3 pixels wide.
        testing::writeDatArchive(
            dir.file("dat/a/sprite.dat"),
            {{"z.spr", testing::writeSprite({testing::rawFrame(1, 1, 0xFFFFFFFF, {1}), testing::rawFrame(2, 1, 0xFFFFFFFF, {1, 2}),
                                             testing::rawFrame(3, 1, 0xFFFFFFFF, {1, 2, 3})})},
             {"background\\a.bkg", testing::writeBackground(64, 48, {{0, 0, 64, 48, pixels}})}});
        app.renderer = renderer_;
        app.dataFolder = dir.file("dat");
        auto archives = listLevelArchives(app.dataFolder);
        ASSERT_TRUE(archives);
        app.levelArchives = *archives;
        ASSERT_TRUE(selectLevelView(app, 0));
    }
    void TearDown() override {
        releaseApp(app);
        SoftwareRendererTest::TearDown();
    }
    // The ASSERT leaves this helper on an error but not the calling test, which goes on to its own
    // checks. The quit result is not looked at here.
    void press(SDL_Keycode key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            SDL_Event event{};
            event.type = SDL_EVENT_KEY_DOWN;
            event.key.key = key;
            event.key.down = true;
            LoopContext context;
            ASSERT_TRUE(handleEvent(app, context, event));
        }
    }
    // A hand-made World standing in for a loaded level with these maps.
    world::state::World& level(bool walk, bool walk2, bool grid) {
        // Replaces any earlier World, so a reference from a previous call is dead after this one.
        // view_loaded is set as well, because a World alone does not make the level keys act.
        app.gameView.world = std::make_unique<world::state::World>();
        app.gameView.view_loaded = true;
        world::state::World& world = *app.gameView.world;
        world.geometry.walkMap.present = walk;
        world.geometry.walkMap2.present = walk2;
        world.geometry.grid.present = grid;
        return world;
    }

    testing::TempDir dir;
    App app;
};

// The step is 0.05. Minus applies just the lower bound 0.2 and equals just the upper bound 4.0, so
// a value beyond the other bound moves by a plain step: 9.0 becomes 8.95, and 0.05 becomes 0.1.
TEST_F(DevKeyTable, TheScaleKeysClampOnlyTheirOwnStep) {
    // From 1.0 the bound is reached after 16 presses; the last four have no effect.
    press(SDLK_MINUS, 20);
    EXPECT_FLOAT_EQ(app.scene.modelScale, 0.2f);
    app.scene.modelScale = 3.98f;
    press(SDLK_EQUALS);
    EXPECT_FLOAT_EQ(app.scene.modelScale, 4.0f);
    // A scale another writer set beyond the bounds: each key clamps the result of its step.
    app.scene.modelScale = 9.0f;
    press(SDLK_MINUS);
    EXPECT_FLOAT_EQ(app.scene.modelScale, 8.95f);
    // 8.95 + 0.05 = 9.0 is over the upper bound, so this press jumps down to 4.0.
    press(SDLK_EQUALS);
    EXPECT_FLOAT_EQ(app.scene.modelScale, 4.0f);
    app.scene.modelScale = 0.05f;
    press(SDLK_EQUALS);
    EXPECT_FLOAT_EQ(app.scene.modelScale, 0.1f);
}

TEST_F(DevKeyTable, TheViewerArrowsStepFramesAndEntriesWrappingBothWays) {
    const ui::ArchiveViewer& viewer = app.screens.viewer;
    ASSERT_EQ(viewer.viewable.size(), 2u);
    ASSERT_EQ(viewer.image.sizes.size(), 3u);
    struct Case {
        SDL_Keycode key;
        std::size_t position, frame;
    };
    // The rows form one walk, each starting where the last one ended. Right goes through frames 1
    // and 2 and wraps to 0. Down from frame 2 shows frame 0 of the next entry, so changing the
    // entry resets the frame.
    const Case cases[] = {{SDLK_RIGHT, 0, 1}, {SDLK_RIGHT, 0, 2}, {SDLK_RIGHT, 0, 0}, {SDLK_LEFT, 0, 2},
                          {SDLK_DOWN, 1, 0},  {SDLK_DOWN, 0, 0},  {SDLK_UP, 1, 0},    {SDLK_RIGHT, 1, 0}};
    for (const Case& c : cases) {
        press(c.key);
        EXPECT_EQ(viewer.position, c.position) << c.key;
        EXPECT_EQ(viewer.shownFrame, c.frame) << c.key;
    }
    // The background's one frame: Right stays on it; Up reloads the sprite.
    press(SDLK_UP);
    EXPECT_EQ(viewer.image.sizes.size(), 3u);
    // In play mode the arrows still reach the viewer; the other keys are swallowed.
    app.playMode = true;
    press(SDLK_RIGHT);
    EXPECT_EQ(viewer.shownFrame, 1u);
    press(SDLK_MINUS);
    press(SDLK_N);
    EXPECT_FLOAT_EQ(app.scene.modelScale, 1.0f);
    EXPECT_FLOAT_EQ(app.audio.mixer.masterVolume, 1.0f);
    // With a level loaded the arrows do nothing.
    level(true, false, false);
    press(SDLK_RIGHT);
    press(SDLK_DOWN);
    EXPECT_EQ(viewer.shownFrame, 1u);
    EXPECT_EQ(viewer.position, 0u);
}

TEST_F(DevKeyTable, MuteHudHomeAndTheLocationRequest) {
    // Starting at 0.3 shows that N does not remember the old volume: it mutes to 0, and the next
    // press sets 1.0.
    app.audio.mixer.masterVolume = 0.3f;
    press(SDLK_N);
    EXPECT_FLOAT_EQ(app.audio.mixer.masterVolume, 0.0f);
    press(SDLK_N);
    EXPECT_FLOAT_EQ(app.audio.mixer.masterVolume, 1.0f);
    press(SDLK_F1);
    EXPECT_TRUE(app.screens.debugOverlays);
    press(SDLK_F1);
    EXPECT_FALSE(app.screens.debugOverlays);
    app.gameView.camera.scroll_x = 12.0f;
    app.gameView.camera.scroll_y = 7.0f;
    press(SDLK_HOME);
    EXPECT_EQ(app.gameView.camera.scroll_x, 0.0f);
    EXPECT_EQ(app.gameView.camera.scroll_y, 0.0f);
    // Backspace needs both a previous location and a World to request in.
    app.gameView.previous_level = "city";
    press(SDLK_BACKSPACE);
    world::state::World& world = level(true, false, false);
    app.gameView.previous_level.clear();
    press(SDLK_BACKSPACE);
    EXPECT_EQ(world.level_to_load, "");
    app.gameView.previous_level = "city";
    press(SDLK_BACKSPACE);
    EXPECT_EQ(world.level_to_load, "city");
    // Any other key does nothing.
    press(SDLK_Z);
    EXPECT_EQ(world.level_to_load, "city");
}

TEST_F(DevKeyTable, TheLayerKeysActOnlyInALevel) {
    press(SDLK_O);
    press(SDLK_R);
    press(SDLK_M);
    EXPECT_TRUE(app.screens.showObjects);
    EXPECT_FALSE(app.screens.showAreas);
    EXPECT_EQ(app.screens.walkOverlay, 0);
    struct Case {
        const char* what;
        bool walk, walk2, grid;
        std::vector<std::uint8_t> overlays;  // after each M
        bool cells;                          // after them all
    };
    // M walks the overlay through 0, 1, 2 and back to 0, skipping a map that is absent: with the
    // second map alone it goes 0, 2, 0. The cells are toggled when there is a grid and neither
    // map, so three presses leave them on, while in the first row the same grid stays untouched.
    const Case cases[] = {
        {"both maps", true, true, true, {1, 2, 0, 1}, false},
        {"the first map", true, false, false, {1, 0, 1}, false},
        {"only the second map", false, true, false, {2, 0, 2}, false},
        {"a battle grid without maps toggles the cells", false, false, true, {0, 0, 0}, true},
        {"nothing to show", false, false, false, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level(c.walk, c.walk2, c.grid);
        // The overlay and the cells live in app.screens and outlast the World replaced above, so
        // each row must reset them.
        app.screens.walkOverlay = 0;
        app.screens.cellsLayer = false;
        for (const std::uint8_t overlay : c.overlays) {
            press(SDLK_M);
            EXPECT_EQ(app.screens.walkOverlay, overlay);
        }
        EXPECT_EQ(app.screens.cellsLayer, c.cells);
    }
    // The World of the last row is still loaded, without maps or grid: O and R need a level but
    // not a map.
    press(SDLK_O);
    EXPECT_FALSE(app.screens.showObjects);
    press(SDLK_R);
    EXPECT_TRUE(app.screens.showAreas);
}

// H lines the unplaced actors up in the view at the scroll; K closes every
// open active animation (state 2 becomes 3). Neither acts outside a level.
TEST_F(DevKeyTable, HPlacesThePartyInViewAndKResetsTheActiveAnims) {
    world::state::World& w = level(true, false, false);
    // Makes a script object and ties it to an engine record. The World owns the record through a
    // unique_ptr, so the raw engine pointer stays valid when the vector grows.
    const auto make = [&](const char* name, world::state::ObjectKind kind) {
        script::runtime::ScriptObject* object = *w.runtime->createObject(name, nullptr);
        w.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        object->engine = w.engineRecords.back().get();
        object->engine->kind = kind;
        for (const char* axis : {"x", "y", "z", "angle"})
            EXPECT_TRUE(script::runtime::setObjectVar(*object, axis, {script::ScriptValue::ofFloat(-1.0f), script::VarKind::float_}));
        return object;
    };
    script::runtime::ScriptObject* hero = make("Kestrov", world::state::ObjectKind::actor);
    script::runtime::ScriptObject* door = make("door", world::state::ObjectKind::active_anim);
    ASSERT_TRUE(script::runtime::setObjectVar(*door, "state", {script::ScriptValue::ofInt(2), script::VarKind::int_}));
    app.gameView.camera.scroll_x = 40.0f;
    app.gameView.camera.scroll_y = 10.0f;
    // The World is present but its view is not: H must go by the flag, not by the World alone.
    app.gameView.view_loaded = false;
    press(SDLK_H);
    EXPECT_EQ(hero->engine->placed, 0);
    app.gameView.view_loaded = true;
    press(SDLK_H);
    // The expected spot is the scroll at 40,10 plus 280,300, the background point 320,310. It goes
    // through the World's own projection here, so the floats can be compared exactly.
    const world::state::Vec3 at = world::state::backgroundToWorldAt(w.projection, 40.0f + 280.0f, 10.0f + 300.0f, 0.0f);
    EXPECT_EQ(script::runtime::positionOf(*hero).x, at.x);
    EXPECT_EQ(script::runtime::positionOf(*hero).y, at.y);
    EXPECT_EQ(hero->engine->placed, 1);
    press(SDLK_K);
    EXPECT_EQ(script::runtime::valueAsFloat(script::runtime::findObjectVariable(*door, *script::lookupSymbol("state"))->value), 3.0f);
}

// L enters the level of the viewer's archive and leaves it again.
TEST_F(DevKeys, LEntersTheLevelOfTheArchiveAndLeavesIt) {
    testing::TempDir game;
    testing::writeSampleGameFolder(game.path());
    app.dataFolder = game.file("dat");
    auto archives = listLevelArchives(app.dataFolder);
    ASSERT_TRUE(archives);
    app.levelArchives = *archives;
    // The index is searched by level name, so the test does not depend on where the sample level
    // falls in the list. Without a match at ends equal to the size, and the ASSERT stops before it
    // is used as an index.
    std::size_t at = 0;
    while (at < app.levelArchives.size() && ui::levelNameOfArchive(app.levelArchives[at]) != "sample") ++at;
    ASSERT_LT(at, app.levelArchives.size());
    ASSERT_TRUE(selectLevelView(app, at));
    ASSERT_TRUE(press(SDLK_L));
    EXPECT_TRUE(app.gameView.view_loaded);
    ASSERT_TRUE(app.gameView.world);
    EXPECT_EQ(app.gameView.world->level_name, "sample");
    ASSERT_TRUE(press(SDLK_L));
    EXPECT_FALSE(app.gameView.view_loaded);
    EXPECT_FALSE(app.gameView.world);
}

// The program's own run: keys from the --input script, shots of the viewer.
TEST(DevKeysEndToEnd, BracketsStepTheViewerOfTheProgram) {
    testing::TempDir dir;
    writeThreeLevels(dir);
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = dir.path();
    // The run opens on level a; [ wraps back to c, then two ] go through a to b. Hence the levels
    // 0, 2 and 1 expected below.
    const testing::ProgramRun run = testing::runHalvren(
        {dir.path(), "--input", "s first.png; w 1; p [; s last.png; w 1; p ]; p ]; s second.png; w 1; q"},
        isolated.options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    for (const auto& [shot, level] : {std::pair{"first.png", 0}, {"last.png", 2}, {"second.png", 1}}) {
        SCOPED_TRACE(shot);
        auto bytes = fs::readFile(dir.file(shot));
        ASSERT_TRUE(bytes);
        int w = 0, h = 0;
        const std::vector<std::uint8_t> rgba = testing::decodePictureRgba(*bytes, w, h);
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
        const std::size_t centre = (240u * 640 + 320) * 4;
        const Level& shown = kLevels[level];
        EXPECT_EQ(rgba[centre], shown.r);
        EXPECT_EQ(rgba[centre + 1], shown.g);
        EXPECT_EQ(rgba[centre + 2], shown.b);
        // Only that level's picture: the checkerboard just past its right edge.
        const std::size_t past = (240u * 640 + 320 + shown.width / 2 + 2) * 4;
        EXPECT_TRUE(rgba[past] == 48 || rgba[past] == 64) << int(rgba[past]);
    }
}

}  // namespace
}  // namespace halvren::app
