// The steps from the window on, run in this process over a start state with
// one level archive, headless.
#include "app/start/session.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "base/fs.h"
#include "base/log.h"
#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/isolated_run.h"
#include "support/png_reference.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

// Builds a small game folder for each test and runs the session over it. A test may call run()
// several times, and options set for one run stay set for the next unless the test changes them.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        inputs.start.startPath = dir.path();
        inputs.start.dataFolder = dir.file("dat");
        // A 2 × 2 pure red sprite (RGB565 0xF800) for the viewer of the first archive.
        testing::writeDatArchive(dir.file("dat/lvl1/x.dat"),
                                 {{"red.spr", testing::writeSprite({testing::rawFrame(2, 2, 0, {0xF800, 0xF800,
                                                                                               0xF800, 0xF800})})}});
        testing::writeDatArchive(dir.file("dat/town/x.dat"), {{"notes.txt", "x"}});
        // What the level lvl1 needs to load: its own archives and the common ones.
        for (const char* archive : {"lvl1/other.dat", "lvl1/sprite.dat", "common/other.dat", "common/lang.dat"}) {
            testing::writeDatArchive(dir.file(std::string("dat/") + archive), {});
        }
        // These two are the archives a run can choose from. The order matters: with no archive
        // option the first one opens, and its red sprite is what the shot test looks for.
        inputs.start.levelArchives = {"lvl1/x.dat", "town/x.dat"};
        inputs.options.gameFolder = dir.path();
    }
    Status run() { return runSession(inputs); }

    // Members are destroyed in reverse order, so the folder outlasts both the isolation and the
    // inputs that hold paths into it.
    testing::TempDir dir;
    testing::IsolatedProcess isolated;
    SessionInputs inputs;
};

TEST_F(Session, ShotWritesTheFrameAtTheLogicalSize) {
    struct Case {
        std::uint32_t hires;
        std::uint32_t width, height;
    };
    // The factor is held to 1 to 4: 0 draws at 640 × 480, and 7 draws at 4, which is 2560 × 1920.
    for (const Case& c : {Case{0, 640, 480}, Case{2, 1280, 960}, Case{7, 2560, 1920}}) {
        inputs.options.shotPath = dir.file("shot.png");
        inputs.options.hires = c.hires;
        ASSERT_TRUE(run()) << c.hires;
        auto png = testing::decodePngWithReference(dir.file("shot.png"));
        ASSERT_TRUE(png.has_value());
        EXPECT_EQ(png->width, c.width);
        EXPECT_EQ(png->height, c.height);
        // The viewer's red sprite in the middle of its checkerboard, scaled with the frame.
        const std::size_t scale = std::clamp<std::uint32_t>(c.hires, 1, 4);
        // Rows are packed without padding, four bytes a pixel in RGBA order.
        const auto pixel = [&](std::size_t x, std::size_t y) {
            return png->rgba.substr((y * std::size_t{c.width} + x) * 4, 4);
        };
        EXPECT_EQ(pixel(0, 0), std::string("\x40\x40\x40\xff", 4));
        // Centred in 640 × 480, the sprite covers columns 319 and 320 and rows 239 and 240. At
        // scale 2 that is columns 638 to 641 and rows 478 to 481, so this probe and the next are
        // opposite corners. The explicit length keeps the zero bytes in the expected string.
        EXPECT_EQ(pixel(319 * scale, 239 * scale), std::string("\xff\0\0\xff", 4));
        EXPECT_EQ(pixel(321 * scale - 1, 241 * scale - 1), std::string("\xff\0\0\xff", 4));
        // The first column right of the sprite, 642 at scale 2: red here would mean it was drawn
        // too wide or off centre.
        EXPECT_NE(pixel(321 * scale, 239 * scale), std::string("\xff\0\0\xff", 4));
    }
}

TEST_F(Session, FramesWriteNumberedPictures) {
    inputs.options.frames = 3;
    inputs.options.framesFolder = dir.file("frames");
    // No archive is named, so the level comes from the first one in the list, lvl1/x.dat.
    inputs.options.level = true;
    // The folder has to exist beforehand, since a picture written into a missing folder fails with
    // FileNotFound.
    ASSERT_TRUE(fs::createFolders(dir.file("frames")));
    ASSERT_TRUE(run());
    for (const char* name : {"frames/000.png", "frames/001.png", "frames/002.png"}) {
        auto png = testing::decodePngWithReference(dir.file(name));
        ASSERT_TRUE(png.has_value()) << name;
        EXPECT_EQ(png->width, 640u);
    }
    EXPECT_FALSE(dir.exists("frames/003.png"));
}

TEST_F(Session, FramesNeedALevelView) {
    LogCapture log;
    inputs.options.frames = 2;
    inputs.options.framesFolder = dir.file("frames");
    // The level option is left unset and the frames folder is not created, so the missing level
    // must be what ends the run, not a failed write.
    Status status = run();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), Error::Usage);
    EXPECT_TRUE(log.contains("error: --frames needs a level: pass an archive and --level"));
}

TEST_F(Session, ArchiveChoice) {
    LogCapture log;
    // The list spells this entry with a forward slash; the choice must match either separator.
    inputs.options.archive = "town\\x.dat";
    inputs.options.shotPath = dir.file("shot.png");
    ASSERT_TRUE(run());
    inputs.options.archive = "town/y.dat";
    Status status = run();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), Error::ArchiveNotFound);
    EXPECT_TRUE(log.contains("error: archive not found: town/y.dat"));
    // An archive in the list that cannot be opened ends the run with its error.
    inputs.start.levelArchives.push_back("gone/x.dat");
    inputs.options.archive = "gone/x.dat";
    status = run();
    ASSERT_FALSE(status);
    // The name is found in the list but no such file was written, so the error comes from opening
    // it and is not ArchiveNotFound.
    EXPECT_EQ(status.error(), Error::FileNotFound);
}

TEST_F(Session, InputScriptShotsAndReports) {
    LogCapture log;
    setLogLevel(LogLevel::info);
    // The lower-case s saves the logical frame and the capital S the window, which is twice as
    // large here. Recording runs from o to O, and the w 2 between them makes it three pictures,
    // 00000 to 00002.
    inputs.options.inputScript = "w 3; s " + dir.file("a.png") + "; c 320,240; o " + dir.file("rec") +
                                 "; w 2; O; S " + dir.file("window.png") + "; w 40";
    inputs.options.perf = true;
    inputs.options.mixDumpPath = dir.file("mix.raw");
    inputs.options.level = true;
    Status status = run();
    // Restored before the assertion, because a failed ASSERT leaves the test at once and later
    // tests in this process would keep the info level.
    setLogLevel(LogLevel::warn);
    ASSERT_TRUE(status);
    auto shot = testing::decodePngWithReference(dir.file("a.png"));
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 640u);
    auto window = testing::decodePngWithReference(dir.file("window.png"));
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->width, 1280u);
    EXPECT_EQ(window->height, 960u);
    EXPECT_TRUE(dir.exists("rec/00000.png"));
    EXPECT_TRUE(dir.exists("rec/00002.png"));
    EXPECT_FALSE(dir.exists("rec/00003.png"));
    EXPECT_TRUE(log.contains("perf: frames 30, fps ")) << log.text();
    // One 30th of a second of mix per loop frame, one frame per script step.
    auto mix = fs::fileSize(dir.file("mix.raw"));
    ASSERT_TRUE(mix);
    EXPECT_GT(*mix, 0u);
    // A loop frame adds 1470 × 8 = 11,760 bytes, so a remainder would mean that a block was cut
    // short.
    EXPECT_EQ(*mix % (1470 * 8), 0u);
}

TEST_F(Session, EveryScalingModePresentsTheFrame) {
    // Every pass writes the same two file names, so the run has to succeed before they are read,
    // or the pictures of the previous mode would be checked.
    for (config::ScalingMode mode : {config::ScalingMode::integer, config::ScalingMode::sharp, config::ScalingMode::smooth, config::ScalingMode::stretch,
                             config::ScalingMode::adaptive, config::ScalingMode::stretchBlur}) {
        inputs.settings.scaling = mode;
        inputs.options.level = true;
        // The perf overlay puts white text at the top left of the UI area.
        inputs.options.inputScript = "k perf; s " + dir.file("frame.png") + "; S " + dir.file("window.png") + "; w 1";
        ASSERT_TRUE(run()) << config::scalingModeWord(mode);
        auto frame = testing::decodePngWithReference(dir.file("frame.png"));
        auto window = testing::decodePngWithReference(dir.file("window.png"));
        ASSERT_TRUE(frame && window) << config::scalingModeWord(mode);
        EXPECT_EQ(frame->width, 640u);
        EXPECT_EQ(window->width, 1280u);
        EXPECT_EQ(window->height, 960u);
        bool lit = false;
        // One bright pixel in the top left 400 × 40 of the window is enough, as the exact edges of
        // the text may differ with the scaling. The cast matters: where char is signed, a full red
        // byte would read as -1 and never pass 128.
        for (std::size_t y = 0; y < 40 && !lit; ++y) {
            for (std::size_t x = 0; x < 400 && !lit; ++x) lit = std::uint8_t(window->rgba[(y * 1280 + x) * 4]) > 128;
        }
        EXPECT_TRUE(lit) << config::scalingModeWord(mode);
    }
}

TEST_F(Session, ShortRunsReportTooFewFrames) {
    LogCapture log;
    // With the frame that reads the script this makes six loop frames, too few for the perf
    // figures.
    inputs.options.inputScript = "w 5";
    inputs.options.perf = true;
    ASSERT_TRUE(run());
    EXPECT_TRUE(log.contains("perf: too few frames\n"));
}

TEST_F(Session, QuitAfterZeroEndsOnTheFirstFrame) {
    // Zero is a real limit and not the lack of one: the run ends before any block of sound is
    // mixed, which leaves the dump empty.
    inputs.options.quitAfterSeconds = 0;
    inputs.options.mixDumpPath = dir.file("mix.raw");
    ASSERT_TRUE(run());
    EXPECT_EQ(dir.read("mix.raw"), "");
}

TEST_F(Session, InteractiveRunWithSoundKeepsTheStreamFed) {
    LogCapture log;
    // Counted in frames, not in wall-clock time: a loaded machine runs as many.
    inputs.options.inputScript = "w 20; q";
    inputs.options.active = true;  // the offscreen window never gets the focus
    inputs.options.mixDumpPath = dir.file("mix.raw");
    ASSERT_TRUE(run());
    EXPECT_FALSE(log.contains("audio: ")) << log.text();
    auto mix = fs::fileSize(dir.file("mix.raw"));
    ASSERT_TRUE(mix);
    // A lower bound of 20 × 11,760 = 235,200 bytes for the waited frames; the frames that read the
    // script and quit may add whole blocks.
    EXPECT_GE(*mix, 20u * 1470 * 8);
    EXPECT_EQ(*mix % (1470 * 8), 0u);
}

TEST_F(Session, ShotWithTimeAndConsole) {
    inputs.options.shotPath = dir.file("shot.png");
    inputs.options.level = true;
    inputs.options.timeMs = 1000;
    // The count tells how many entries of consoleCommands are in use, so the two are set together.
    inputs.options.consoleCount = 1;
    inputs.options.consoleCommands[0] = "help";
    ASSERT_TRUE(run());
    // Checks only that a readable picture comes out, not what the time or the command changed in
    // it.
    EXPECT_TRUE(testing::decodePngWithReference(dir.file("shot.png")).has_value());
}

TEST_F(Session, LoadSlotWithoutSavesFolderAndVideoSeam) {
    inputs.options.shotPath = dir.file("shot.png");
    inputs.options.loadSlot = 1;
    // Outside play mode there is no saves folder, so no slot to load.
    ASSERT_TRUE(run());
    ASSERT_TRUE(dir.exists("shot.png"));
    // Deleted so that the last check speaks for the second run and not for a picture left by the
    // first.
    ASSERT_TRUE(fs::deleteFile(dir.file("shot.png")));
    // Cleared so that the video name is the only new thing the second run has to deal with.
    inputs.options.loadSlot.reset();
    inputs.options.videoName = "intro";
    Status status = run();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), Error::NoVideo);
    // The shot path is still set, so this shows that the run ended before it took the picture.
    EXPECT_FALSE(dir.exists("shot.png"));
}

}  // namespace
}  // namespace halvren::app
