// The world tool's "frame" step composes a frame on the program's own path:
// over the sample level it writes what `halvren --level --shot` writes, and
// an arena is drawn as a loaded view without a background.
#include <gtest/gtest.h>

#include <string>

#include "support/golden_frame.h"
#include "support/isolated_run.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

TEST(FrameToolEndToEnd, TheSampleLevelAsTheProgramShotsIt) {
    testing::IsolatedRun isolated;
    testing::TempDir dir;
    isolated.options.workingFolder = dir.path();
    const testing::ProgramRun shot =
        isolated.run({HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level", "--shot", "shot.png"});
    ASSERT_EQ(shot.exitCode, 0) << shot.stderrText;
    const testing::ProgramRun tool = testing::runProgram(
        testing::worldToolPath(), {"--game", HALVREN_SAMPLE_GAME, "start sample", "view", "camera 300", "frame tool.png"},
        isolated.options);
    ASSERT_EQ(tool.exitCode, 0) << tool.stdoutText << tool.stderrText;

    const auto program = testing::decodePngWithReference(dir.file("shot.png"));
    const auto drawn = testing::decodePngWithReference(dir.file("tool.png"));
    ASSERT_TRUE(program && drawn);
    EXPECT_EQ(drawn->width, program->width);
    EXPECT_EQ(drawn->height, program->height);
    EXPECT_TRUE(drawn->rgba == program->rgba) << "the tool's frame differs from the program's shot";
    EXPECT_TRUE(testing::matchesUiGolden(dir.file("tool.png"), "tool_sample_level"));
}

TEST(FrameToolEndToEnd, AnArenaIsABareLoadedView) {
    testing::IsolatedRun isolated;
    testing::TempDir dir;
    isolated.options.workingFolder = dir.path();
    const testing::ProgramRun tool =
        testing::runProgram(testing::worldToolPath(),
                            {"--game", HALVREN_SAMPLE_GAME, "arena", "pointer 100 120", "frame arena.png"}, isolated.options);
    ASSERT_EQ(tool.exitCode, 0) << tool.stdoutText << tool.stderrText;
    EXPECT_TRUE(testing::matchesUiGolden(dir.file("arena.png"), "tool_arena"));
    // Without a World there is still a frame: the viewer's.
    const testing::ProgramRun none = testing::runProgram(
        testing::worldToolPath(), {"--game", HALVREN_SAMPLE_GAME, "frame none.png"}, isolated.options);
    EXPECT_EQ(none.exitCode, 0) << none.stdoutText;
    EXPECT_TRUE(dir.exists("none.png"));
}

}  // namespace
}  // namespace halvren
