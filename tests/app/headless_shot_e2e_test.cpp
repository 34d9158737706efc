// Batch runs draw with the software renderer; their pictures must be the
// ones the GL renderer draws, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/sample_media.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// Each test gives the program the same arguments twice, in separate folders below one temporary
// folder, and compares the pictures left there as raw bytes. Each run starts from a fresh copy of
// the isolated options, so the driver and folder of one run do not carry over to the next.
class HeadlessShot : public ::testing::Test {
protected:
    // Runs the sample game with the arguments in the folder `into`; with a
    // driver, SDL's renderer of that name draws.
    testing::ProgramRun run(std::vector<std::string> args, const std::string& into, const char* driver) {
        testing::ProgramOptions options = isolated.options;
        options.workingFolder = dir.file(into);
        // A GL run names its driver here. The other branch stores an empty value, so that the
        // program's own choice of renderer is tested rather than a named one.
        if (driver) options.env["SDL_RENDER_DRIVER"] = driver;
        else options.env["SDL_RENDER_DRIVER"] = std::nullopt;
        args.insert(args.begin(), HALVREN_SAMPLE_GAME);
        return testing::runHalvren(args, options);
    }

    testing::TempDir dir;
    testing::IsolatedRun isolated;
};

TEST_F(HeadlessShot, PicturesEqualTheGlRenderers) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> pictures;
    };
    const std::vector<Case> cases = {
        {"viewer", {"--shot", "out.png"}, {"out.png"}},
        {"sprite frame, scrolled", {"--archive", "sample/sprite.dat", "--scroll", "100,50", "--shot", "out.png"},
         {"out.png"}},
        {"supersampled", {"--hires", "2", "--upscale", "xbr", "--shot", "out.png"}, {"out.png"}},
        {"console overlay", {"--console", "help", "--hires", "3", "--shot", "out.png"}, {"out.png"}},
        {"factor from a large window", {"--auto-detail", "--window", "1920,1440", "--shot", "out.png"}, {"out.png"}},
        {"level frames",
         {"--archive", "sample/sprite.dat", "--level", "--frames", "2", "--frames-dir", "frames"},
         {"frames/000.png", "frames/001.png"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The number keeps the cases apart: the first uses gl0 and soft0, the second gl1 and
        // soft1, so an out.png left by one case cannot be read as the picture of a later one.
        const std::string gl = "gl" + std::to_string(n), soft = "soft" + std::to_string(n);
        ++n;
        // The placeholder makes the working folder and its frames subfolder exist before the
        // program runs; the level frames case writes into the latter.
        dir.write(gl + "/frames/keep", "");
        dir.write(soft + "/frames/keep", "");
        const testing::ProgramRun byGl = run(c.args, gl, "opengl");
        // Only a failure that prints "SDL: " counts as a machine without GL; another failure
        // reaches the assertion below. The skip returns from the whole test, so the cases after it
        // do not run either.
        if (byGl.exitCode != 0 && byGl.stderrText.find("SDL: ") != std::string::npos) {
            GTEST_SKIP() << "no GL renderer here: " << byGl.stderrText;
        }
        ASSERT_EQ(byGl.exitCode, 0) << c.name << ": " << byGl.stderrText;
        const testing::ProgramRun headless = run(c.args, soft, nullptr);
        ASSERT_EQ(headless.exitCode, 0) << c.name << ": " << headless.stderrText;
        for (const std::string& picture : c.pictures) {
            auto expected = fs::readFile(dir.file(gl + "/" + picture));
            auto drawn = fs::readFile(dir.file(soft + "/" + picture));
            ASSERT_TRUE(expected && drawn) << c.name << ": " << picture;
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing the bytes of both
            // pictures.
            EXPECT_TRUE(*expected == *drawn) << c.name << ": " << picture << " differs";
        }
    }
}

// The line-doubled video frame is filtered linearly, which the software
// renderer rounds differently: a video shot keeps the GL renderer.
TEST_F(HeadlessShot, VideoShotIsTheGlRenderers) {
    if (!testing::sampleMediaToolPresent()) GTEST_SKIP() << "no ffmpeg tool: the sample game has no video";
    const std::vector<std::string> args = {"--video", testing::kSampleVideo, "--time", "500", "--shot", "out.png"};
    dir.write("gl/keep", "");
    const testing::ProgramRun byGl = run(args, "gl", "opengl");
    if (byGl.exitCode != 0 && byGl.stderrText.find("SDL: ") != std::string::npos) {
        GTEST_SKIP() << "no GL renderer here: " << byGl.stderrText;
    }
    ASSERT_EQ(byGl.exitCode, 0) << byGl.stderrText;
    dir.write("default/keep", "");
    // With no driver named, equal bytes show that the program itself falls back on GL drawing for
    // a video.
    const testing::ProgramRun byDefault = run(args, "default", nullptr);
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.stderrText;
    auto expected = fs::readFile(dir.file("gl/out.png"));
    auto drawn = fs::readFile(dir.file("default/out.png"));
    ASSERT_TRUE(expected && drawn);
    EXPECT_TRUE(*expected == *drawn);
}

}  // namespace
}  // namespace halvren
