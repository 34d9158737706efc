// The program run end to end over a fixture game folder, headless and under
// a real X server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs.h"
#include "support/game_folder.h"
#include "support/isolated_run.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

class RunModesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        testing::writeVardunFolder(dir.file("game"));
        options.workingFolder = dir.path();
    }
    testing::ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), dir.file("game"));
        return testing::runHalvren(args, options);
    }
    void expectPng(const std::string& relative, std::uint32_t width, std::uint32_t height) {
        auto png = testing::decodePngWithReference(dir.file(relative));
        ASSERT_TRUE(png.has_value()) << relative;
        EXPECT_EQ(png->width, width) << relative;
        EXPECT_EQ(png->height, height) << relative;
    }

    testing::TempDir dir;
    testing::IsolatedRun isolated;
    testing::ProgramOptions& options = isolated.options;
};

TEST_F(RunModesEndToEnd, ShotWritesAFrameOfTheLogicalSize) {
    testing::ProgramRun plain = run({"--shot", "out.png"});
    ASSERT_EQ(plain.exitCode, 0) << plain.stderrText;
    expectPng("out.png", 640, 480);

    testing::ProgramRun hires = run({"--hires", "2", "--shot", "hires.png"});
    ASSERT_EQ(hires.exitCode, 0) << hires.stderrText;
    expectPng("hires.png", 1280, 960);
}

TEST_F(RunModesEndToEnd, FramesWriteNumberedPicturesOfALevel) {
    dir.write("frames/keep", "");
    // The sample game's level loads; the bare fixture's port level has no other.dat.
    testing::ProgramRun frames = testing::runHalvren(
        {HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level", "--frames", "3", "--frames-dir", "frames"},
        options);
    ASSERT_EQ(frames.exitCode, 0) << frames.stderrText;
    expectPng("frames/000.png", 640, 480);
    expectPng("frames/001.png", 640, 480);
    expectPng("frames/002.png", 640, 480);
    EXPECT_FALSE(dir.exists("frames/003.png"));

    testing::ProgramRun noLevel = run({"--frames", "2", "--frames-dir", "frames"});
    EXPECT_EQ(noLevel.exitCode, 1);
    EXPECT_NE(noLevel.stderrText.find("error: --frames needs a level: pass an archive and --level\n"),
              std::string::npos);
    EXPECT_NE(noLevel.stderrText.find("error: Usage\n"), std::string::npos);
}

// A level that cannot be loaded is told and the viewer stays; one that loads is the play view.
TEST_F(RunModesEndToEnd, PlayViewOfALevelThatFailsOrLoads) {
    testing::ProgramRun failed = run({"--archive", "port/sprite.dat", "--level", "--shot", "out.png"});
    ASSERT_EQ(failed.exitCode, 0) << failed.stderrText;
    EXPECT_NE(failed.stderrText.find("error: level port: FileNotFound\n"), std::string::npos) << failed.stderrText;
    expectPng("out.png", 640, 480);
    // Without a level view there is nothing to draw frames of.
    testing::ProgramRun frames = run({"--archive", "port/sprite.dat", "--level", "--frames", "1", "--frames-dir", "."});
    EXPECT_NE(frames.stderrText.find("error: level port: FileNotFound\n"), std::string::npos) << frames.stderrText;
    EXPECT_NE(frames.stderrText.find("error: --frames needs a level"), std::string::npos) << frames.stderrText;

    testing::ProgramRun loaded = testing::runHalvren(
        {HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level", "--shot", "sample.png"}, options);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.stderrText;
    EXPECT_EQ(loaded.stderrText.find("error: level"), std::string::npos) << loaded.stderrText;
    expectPng("sample.png", 640, 480);
}

// The start area is looked for among the level's areas, in any letter case.
TEST_F(RunModesEndToEnd, StartAreaComesFromTheLevelsAreas) {
    const struct {
        const char* target;
        bool warned;
    } cases[] = {{"location:sample@exit", false}, {"location:sample@EXIT", false}, {"location:sample@gate", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        testing::ProgramRun result =
            testing::runHalvren({HALVREN_SAMPLE_GAME, "--start", c.target, "--shot", "start.png"}, options);
        ASSERT_EQ(result.exitCode, 0) << result.stderrText;
        EXPECT_EQ(result.stderrText.find("error: level"), std::string::npos) << result.stderrText;
        const bool warned = result.stderrText.find("warning: --start: no area ") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << result.stderrText;
        if (c.warned) {
            EXPECT_NE(result.stderrText.find("warning: --start: no area gate in sample\n"), std::string::npos)
                << result.stderrText;
        }
    }
}

TEST_F(RunModesEndToEnd, FailedPictureWritesNameTheFile) {
    testing::ProgramRun shot = run({"--shot", "missing/out.png"});
    EXPECT_EQ(shot.exitCode, 1);
    EXPECT_NE(shot.stderrText.find("error: shot missing/out.png: FileNotFound\n"), std::string::npos) << shot.stderrText;
    testing::ProgramRun frames =
        testing::runHalvren({HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level", "--frames", "1",
                             "--frames-dir", "missing"},
                            options);
    EXPECT_EQ(frames.exitCode, 1);
    EXPECT_NE(frames.stderrText.find("error: frame missing/000.png: FileNotFound\n"), std::string::npos)
        << frames.stderrText;
}

// A shot taken while the program runs only warns; a long path is cut.
TEST_F(RunModesEndToEnd, AFailedShotOfARunNamesItsPathCut) {
    const std::string name(400, 'a');
    testing::ProgramRun result = run({"--input", "s missing/" + name + ".png; w 2"});
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    const std::string cut = "missing/" + name.substr(0, 292) + "\xE2\x80\xA6";
    EXPECT_NE(result.stderrText.find("warning: shot " + cut + ": FileNotFound\n"), std::string::npos)
        << result.stderrText;
    EXPECT_EQ(result.stderrText.find(name), std::string::npos) << result.stderrText;
}

TEST_F(RunModesEndToEnd, DamagedArchiveIsReportedWithItsOwnError) {
    dir.write("game/dat/port/broken.dat", "short");
    testing::ProgramRun result = run({"--archive", "port/broken.dat", "--shot", "out.png"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.stderrText.find("error: archive port/broken.dat: Truncated\n"), std::string::npos)
        << result.stderrText;
    EXPECT_EQ(result.stderrText.find("archive not found"), std::string::npos) << result.stderrText;
    EXPECT_FALSE(dir.exists("out.png"));
}

TEST_F(RunModesEndToEnd, UnknownArchiveEndsTheRun) {
    testing::ProgramRun result = run({"--archive", "port/none.dat", "--shot", "out.png"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.stderrText.find("error: archive not found: port/none.dat\n"), std::string::npos);
    EXPECT_NE(result.stderrText.find("error: ArchiveNotFound\n"), std::string::npos);
    EXPECT_FALSE(dir.exists("out.png"));
}

TEST_F(RunModesEndToEnd, InputScriptRunsToTheEndWithReports) {
    // Commands after a line break would be ignored: one line, trimmed at the ends.
    dir.write("script.txt", "\n w 3; p F12; c 320,240; s shot.png; v 1; w 40\r\n");
    testing::ProgramRun result = run({"--input", "@script.txt", "--perf", "--mix-dump", "mix.raw"});
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    expectPng("shot.png", 640, 480);
    EXPECT_NE(result.stderrText.find("perf: frames 30, fps "), std::string::npos) << result.stderrText;
    EXPECT_NE(result.stderrText.find(", rest "), std::string::npos);
    auto mix = fs::fileSize(dir.file("mix.raw"));
    ASSERT_TRUE(mix);
    EXPECT_EQ(*mix % (1470 * 8), 0u);
}

// Behind a menu page the update is held: the level's tick stays where the
// menu found it, and after the menu closes the world runs on a tick a frame
// (its clock restarted, no catch-up burst for the frames behind the menu).
TEST_F(RunModesEndToEnd, AMenuPageHoldsTheWorld) {
    const testing::ProgramRun run = testing::runHalvren(
        {HALVREN_SAMPLE_GAME, "--play", "--mute", "--archive", "sample/sprite.dat", "--level", "--input",
         "w 5; x map; p Escape; x map; w 30; x map; p Escape; w 30; x map; q"},
        options);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    std::vector<long> ticks;
    const std::string prefix = "warning: console: level sample, tick ";
    for (std::size_t at = run.stderrText.find(prefix); at != std::string::npos;
         at = run.stderrText.find(prefix, at + 1))
        ticks.push_back(std::stol(run.stderrText.substr(at + prefix.size())));
    ASSERT_EQ(ticks.size(), 4u) << run.stderrText;
    // The frame of "x" and the one Escape opens the menu in tick; then none for 31 frames.
    EXPECT_EQ(ticks[1] - ticks[0], 2);
    EXPECT_EQ(ticks[2], ticks[1]) << "the world ticked behind the menu";
    // One a frame after the menu closes: a clock left running would catch up 31 more.
    EXPECT_EQ(ticks[3] - ticks[2], 32);
}

TEST_F(RunModesEndToEnd, ShortRunsAndTheMixDump) {
    // "w 9": the reading frame and nine waits, ten loop frames in all.
    testing::ProgramRun result = run({"--input", "w 9", "--perf", "--mix-dump", "mix.raw"});
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    EXPECT_NE(result.stderrText.find("perf: too few frames\n"), std::string::npos);
    auto mix = fs::fileSize(dir.file("mix.raw"));
    ASSERT_TRUE(mix);
    EXPECT_EQ(*mix, 117600u);

    testing::ProgramRun quick = run({"--quit-after", "0", "--mix-dump", "empty.raw"});
    ASSERT_EQ(quick.exitCode, 0) << quick.stderrText;
    EXPECT_EQ(dir.read("empty.raw"), "");

    testing::ProgramRun tooBig = [&] {
        dir.write("big.txt", std::string(1024 * 1024, ';'));
        return run({"--input", "@big.txt"});
    }();
    EXPECT_EQ(tooBig.exitCode, 1);
    EXPECT_NE(tooBig.stderrText.find("error: StreamTooLong\n"), std::string::npos);
}

TEST_F(RunModesEndToEnd, RealWindowUnderAnXServer) {
    if (!fs::isFile("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    testing::ProgramOptions x11 = options;
    x11.env["SDL_VIDEODRIVER"] = std::nullopt;
    x11.env["SDL_AUDIODRIVER"] = "dummy";
    testing::ProgramRun result = testing::runProgram(
        "/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1600x1200x24", HALVREN_BINARY, dir.file("game"), "--input",
                              "w 3; m 100,100; c 320,240; p F12; s frame.png; S window.png; w 2"},
        x11);
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    expectPng("frame.png", 640, 480);
    expectPng("window.png", 1280, 960);
}

}  // namespace
}  // namespace halvren
