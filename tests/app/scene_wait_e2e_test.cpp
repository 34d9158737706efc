// The input script's W through the program: it holds the script while the
// World's scene runs and lets it go when the scene is over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// The frames the run drew, from its --perf line; -1 without one.
long perfFrames(const std::string& stderrText) {
    const std::string key = "perf: frames ";
    const std::size_t at = stderrText.find(key);
    if (at == std::string::npos) return -1;
    return std::strtol(stderrText.c_str() + at + key.size(), nullptr, 10);
}

TEST(SceneWaitEndToEnd, WWaitsOutTheScene) {
    testing::IsolatedRun isolated;
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/scene_wait";
    const testing::ProgramRun run =
        isolated.run({project, "--start", "location:sample", "--mute", "--perf", "--input", "W; q"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stderrText.find("print \"sample: enter\""), std::string::npos) << run.stderrText;
    // The scene's 30 ticks, a tick a frame, and a few frames around them;
    // not the wait's 1,800-frame limit, nor a quit at once.
    const long frames = perfFrames(run.stderrText);
    EXPECT_GE(frames, 28) << run.stderrText;
    EXPECT_LE(frames, 40) << run.stderrText;
}

}  // namespace
}  // namespace halvren
