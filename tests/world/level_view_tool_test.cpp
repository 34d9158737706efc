#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using testing::expectWorldToolGolden;

// The view step over the sample game and over a project whose level shares
// the sample's name: its background, archive, music, light targets (the
// software renderer refuses the screen layer's blend) and starting scroll.
TEST(WorldToolView, SampleGameAndProjectViews) {
    const std::string game = HALVREN_SAMPLE_GAME;
    expectWorldToolGolden(testing::runProgram(testing::worldToolPath(), {"--game", game, "world sample", "view"}),
                          "sample", 0, "level_view");
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = game;
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_view";
    expectWorldToolGolden(
        testing::runProgram(testing::worldToolPath(), {"--project", project, "start sample scout", "view"}, options),
        "project", 0, "level_view");
    // A view step before any World is an error of its own.
    const auto none = testing::runProgram(testing::worldToolPath(), {"--game", game, "view"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.stdoutText, "error NotFound\n");
}

}  // namespace
}  // namespace halvren
