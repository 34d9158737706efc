// The world tool's camera steps over the sample game and over a project
// whose scene zooms, moves the camera and snaps it; whole outputs compared.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

TEST(WorldToolCamera, SampleGameStartProjectsItsPoints) {
    const auto run = testing::runProgram(testing::worldToolPath(),
                                         {"--game", HALVREN_SAMPLE_GAME, "start sample", "camera 2", "point 100 0 0",
                                          "point 0 0 0", "pointer 5 240", "camera 1"});
    testing::expectWorldToolGolden(run, "sample", 0, "camera");
    // Every part of the projection: the eye looks from (0, -400, 600) toward (0, 100, 0), unbanked.
    EXPECT_NE(run.stdoutText.find(" forward 0 0.6401844 -0.76822126 right 1 0 0 up -0 0.76822126 0.6401844 focal "),
              std::string::npos)
        << run.stdoutText;
    EXPECT_NE(run.stdoutText.find(" scale 0.0057 floor 0\n"), std::string::npos) << run.stdoutText;
}

TEST(WorldToolCamera, ProjectSceneZoomsDolliesAndSnaps) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/camera";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(testing::worldToolPath(),
                                         {"--project", project, "world sample", "scriptlet sample_camera", "tick 2",
                                          "camera 3", "tick 5", "camera 2", "tick 3", "camera 2", "tick 8",
                                          "pointer 5 240", "camera 2", "point 100 0 0"},
                                         options);
    testing::expectWorldToolGolden(run, "scene", 0, "camera");
    const auto bad = testing::runProgram(testing::worldToolPath(),
                                         {"--project", project, "world sample", "point 1 2", "camera 1"}, options);
    testing::expectWorldToolGolden(bad, "bad_point", 1, "camera");
}

}  // namespace
}  // namespace halvren
