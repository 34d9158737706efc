// build/raster_tool over the scenes of tests/render/raster/scenes: the layers
// it writes match the goldens pixel for pixel, as an independent decoder
// reads both, and are the same bytes on 1, 2 and 8 threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren::testing {
namespace {

// Keeps HALVREN_BINARY up to and including its last slash and appends the tool's name, so
// build/tests gives build/raster_tool. Without a slash, find_last_of returns npos, npos + 1 wraps
// to 0, and the bare name raster_tool is left.
std::string rasterToolPath() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "raster_tool";
}

const std::string kScenes = std::string(HALVREN_SOURCE_DIR) + "/tests/render/raster/scenes/";
const std::string kGoldens = std::string(HALVREN_SOURCE_DIR) + "/tests/render/raster/golden/";

struct Scene {
    const char* name;
    std::vector<std::string> outputs;  // suffixes after <name>.png
};

// The empty suffix is the main layer, written to the output path itself; a light layer goes to
// that path with its suffix appended. Each suffix listed here needs a golden of the same name.
const Scene kSceneList[] = {
    {"shared_diagonal", {""}},
    {"checker_mips", {""}},
    {"half_alpha", {""}},
    {"dissolve", {"", ".add.png"}},
    {"lights", {"", ".add.png", ".screen.png"}},
};

TEST(RasterTool, ScenesMatchTheirGoldensOnOneTwoAndEightThreads) {
    TempDir dir;
    for (const Scene& scene : kSceneList) {
        SCOPED_TRACE(scene.name);
        std::string first;
        for (const char* threads : {"1", "2", "8"}) {
            // The thread count is part of the file name, so a run cannot pass on files that an
            // earlier run left in the shared directory.
            const std::string out = dir.file(std::string(scene.name) + "-" + threads + ".png");
            const ProgramRun run = runProgram(rasterToolPath(), {kScenes + scene.name + ".scene", out, "--threads", threads});
            ASSERT_EQ(run.exitCode, 0) << run.stderrText;
            std::string bytes;
            for (const std::string& suffix : scene.outputs) bytes += dir.read(std::string(scene.name) + "-" + threads + ".png" + suffix);
            // The one-thread run becomes the reference, and the runs on 2 and 8 threads are held
            // to its bytes. That is why only its files are compared with the goldens below.
            if (first.empty()) first = bytes;
            EXPECT_EQ(bytes, first) << threads << " threads";
        }
        for (const std::string& suffix : scene.outputs) {
            const std::string made = dir.file(std::string(scene.name) + "-1.png" + suffix);
            expectSameAsGolden(made, kGoldens + scene.name + ".png" + suffix);
        }
        // No light layer was used that the scene does not list.
        for (const char* suffix : {".add.png", ".screen.png"}) {
            // Checked both ways: a light layer that is listed but not written fails, and so does
            // one that is written but not listed.
            bool listed = false;
            for (const std::string& s : scene.outputs) listed = listed || s == suffix;
            EXPECT_EQ(fs::exists(dir.file(std::string(scene.name) + "-1.png" + suffix)), listed) << suffix;
        }
    }
}

TEST(RasterTool, ThePoolDefaultsToTheProcessorsOfTheProcessAndDrawsAlike) {
    TempDir dir;
    const std::string scene = kScenes + "checker_mips.scene";
    ASSERT_EQ(runProgram(rasterToolPath(), {scene, dir.file("default.png")}).exitCode, 0);
    // taskset -c 0 confines the tool to one processor. Neither run passes --threads, so each takes
    // its default, and the two pictures must still have the same bytes.
    ASSERT_EQ(runProgram("/usr/bin/taskset", {"-c", "0", rasterToolPath(), scene, dir.file("one.png")}).exitCode, 0);
    EXPECT_EQ(dir.read("default.png"), dir.read("one.png"));
}

TEST(RasterTool, FaultsOfTheSceneAreNamedWithTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"tri 0 0 1 0 0 1 1 1  9 0 1 0 0 1 1 1  0 9 1 0 0 1 1 1\n", ":1: tri before layer"},
        {"layer 8 8\ntri 0 0 1 0 0 1 1 1  9 0 1 0 0 1 1 1\n", ":2: missing x"},
        {"layer 8 8\n# a comment\ntri 0 0 1 0 0 1 1 1  9 0 1 0 0 1 1 1  0 9 1 0 0 1 1 1 shiny\n",
         ":3: unknown style word shiny"},
        {"layer 8 8\ntri 0 0 1 0 0 1 1 1  9 0 1 0 0 1 1 1  0 9 1 0 0 1 1 1 texture none\n", ":2: no texture none"},
        {"layer 8 8\ntexture t missing.png\n", "missing.png: FileNotFound"},
        {"layer 8 8\nlayer 8 8\n", ":2: a second layer"},
        {"layer 8 x\n", ":1: height is not a whole number: x"},
        {"layer 8 8 depth\n", ":1: missing depth value"},
        {"layer 8 8\ntri 0 0 1 0 0 1 1 1  9 0 1 0 0 1 1 1  0 9 1 0 0 1 1 1 light up\n", ":2: light add or screen, not up"},
        {"layer 99999 8\n", ":1: layer larger than 16384 a side"},
        {"", ": no layer"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.write("bad.scene", c.text);
        const ProgramRun run = runProgram(rasterToolPath(), {dir.file("bad.scene"), dir.file("out.png")});
        EXPECT_EQ(run.exitCode, 1) << c.text;
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
        // The directory is shared by all the cases, so an out.png left by one of them would also
        // fail those after it.
        EXPECT_FALSE(dir.exists("out.png")) << c.text;
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"a"}, {"a", "b", "--threads", "0"}, {"a", "b", "--threads"}, {"a", "b", "--x", "2"}}) {
        const ProgramRun run = runProgram(rasterToolPath(), args);
        EXPECT_EQ(run.exitCode, 2);
        // rfind from position 0 can match only at the start, so the usage text must come first.
        EXPECT_EQ(run.stderrText.rfind("usage: raster_tool", 0), 0u) << run.stderrText;
    }
}

}  // namespace
}  // namespace halvren::testing
