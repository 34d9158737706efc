// The developer keys "[" and "]": stepping through the level archives in the
// viewer, wrapping at both ends, gated by play mode and the open console;
// in process through handleEvent and end to end through an --input script.
#include "app/dev_keys.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/event_routing.h"
#include "app/level_archives.h"
#include "app/level_view_entry.h"
#include "app/run_loop.h"
#include "app/shutdown.h"
#include "base/fs.h"
#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/isolated_run.h"
#include "support/jpeg_fixture.h"
#include "support/run_program.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

struct Level {
    const char* name;
    std::uint32_t width, height;
    std::uint8_t r, g, b;
};
// Each level's background has its own size and colour, so a view shows which one it is.
constexpr Level kLevels[] = {{"a", 64, 48, 255, 0, 0}, {"b", 80, 60, 0, 255, 0}, {"c", 96, 72, 0, 0, 255}};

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

class DevKeys : public testing::SoftwareRendererTest {
protected:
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
        ASSERT_TRUE(selectLevelView(app, c.from));
        app.playMode = c.playMode;
        app.console.open = c.consoleOpen;
        ASSERT_TRUE(press(c.key));
        EXPECT_EQ(app.screens.viewer.archiveIndex, c.to);
        EXPECT_EQ(shownWidth(), kLevels[c.to].width);
    }
}

TEST_F(DevKeys, AnArchiveThatCannotBeOpenedIsTheKeysError) {
    app.levelArchives.push_back("gone/sprite.dat");
    ASSERT_TRUE(selectLevelView(app, 2));
    const Status stepped = press(SDLK_RIGHTBRACKET);
    ASSERT_FALSE(stepped);
    EXPECT_EQ(app.screens.viewer.archiveIndex, 3u);
    EXPECT_FALSE(app.screens.viewer.archiveOpen);
    // The list itself is untouched: the next step wraps to the first archive.
    ASSERT_TRUE(press(SDLK_RIGHTBRACKET));
    EXPECT_EQ(app.screens.viewer.archiveIndex, 0u);
    EXPECT_EQ(shownWidth(), kLevels[0].width);
}

// The program's own run: keys from the --input script, shots of the viewer.
TEST(DevKeysEndToEnd, BracketsStepTheViewerOfTheProgram) {
    testing::TempDir dir;
    writeThreeLevels(dir);
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = dir.path();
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
