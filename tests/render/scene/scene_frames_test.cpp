// The scene as the program and the world tool draw it: golden frames of the
// sample game's level and of an arena's debug cells, compared pixel for
// pixel through the independent PNG decoder, and the tool's projection and
// pick steps. HALVREN_UPDATE_GOLDENS=1 rewrites the goldens (look at them
// before committing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/fs.h"
#include "support/isolated_run.h"
#include "support/level_fixtures.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "world/state/view/camera_projection.h"
#include "world/state/view/projected_point.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

std::string goldenPath(const std::string& name) {
    return std::string(HALVREN_SOURCE_DIR) + "/tests/golden/scene/" + name + ".png";
}

void expectGoldenFrame(const std::string& png, const std::string& name) {
    EXPECT_TRUE(testing::matchesGoldenPng(png, goldenPath(name)));
}

class SampleLevelFrames : public ::testing::Test {
protected:
    testing::IsolatedRun isolated;
    testing::TempDir out;
};

// The sample level's play view: its background, then the debug areas and
// paths, the walk layer, and at factor 2 with upscaled sprite frames.
TEST_F(SampleLevelFrames, ThePlayViewAsTheProgramDrawsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"sample_level", {}},
        {"sample_level_areas", {"--areas"}},
        {"sample_level_walk", {"--walk", "1"}},
        {"sample_level_hires2", {"--hires", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = out.file(std::string(c.name) + ".png");
        std::vector<std::string> args = {HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.insert(args.end(), {"--shot", png});
        const testing::ProgramRun run = isolated.run(args);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        expectGoldenFrame(png, c.name);
    }
}

testing::ProgramRun runTool(const std::vector<std::string>& steps) {
    std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME};
    args.insert(args.end(), steps.begin(), steps.end());
    return testing::runProgram(testing::worldToolPath(), args);
}

// A 5 × 3 grid turned a little, with a blocked row of three.
void writeArena(const testing::TempDir& dir) {
    testing::GridSpec grid;
    grid.centerX = 120.0f;
    grid.centerY = 40.0f;
    grid.rotation = 0.2f;
    grid.xSize = 48.0f;
    grid.ySize = 40.0f;
    grid.rows = {".....", ".OOO.", "....."};
    dir.write("arena/grid.cm", testing::gridText(grid));
}

TEST(SceneTool, AnArenasDebugCells) {
    testing::TempDir dir;
    writeArena(dir);
    const std::string png = dir.file("cells.png");
    const testing::ProgramRun run = runTool({"arena", "geometry " + dir.file("arena"), "debug cells 1", "scene " + png});
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    EXPECT_NE(run.stdoutText.find("scene " + png + " 640 480\n"), std::string::npos) << run.stdoutText;
    expectGoldenFrame(png, "arena_cells");
}

// The projection the driver prints is the engine's, and a tile centre's
// background point picks that tile back; a point off the grid picks none.
TEST(SceneTool, ProjectAndPick) {
    testing::TempDir dir;
    writeArena(dir);
    struct Case {
        float column, row;
    };
    std::vector<std::string> steps = {"arena", "geometry " + dir.file("arena")};
    std::vector<world::state::ProjectedPoint> expected;
    const world::state::CameraProjection isometric;
    for (const Case& c : {Case{0.5f, 0.5f}, Case{4.5f, 2.5f}, Case{2.5f, 1.5f}, Case{6.5f, 1.5f}}) {
        // The grid's own plane at its corner's height 0, turned by 0.2.
        const float u = c.column * 48.0f, v = c.row * 40.0f, cs = std::cos(0.2f), sn = std::sin(0.2f);
        const world::state::Vec3 at{120.0f + u * cs - v * sn, 40.0f + u * sn + v * cs, 0.0f};
        expected.push_back(world::state::projectWorldPoint(isometric, at));
        std::ostringstream step;
        step.precision(9);
        step << "project " << at.x << " " << at.y << " " << at.z;
        steps.push_back(step.str());
        std::ostringstream pick;
        pick.precision(9);
        pick << "pick " << expected.back().x << " " << expected.back().y;
        steps.push_back(pick.str());
    }
    const testing::ProgramRun run = runTool(steps);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    std::istringstream lines(run.stdoutText);
    std::vector<std::string> picks;
    std::size_t projected = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "project") {
            ASSERT_LT(projected, expected.size());
            float x = 0, y = 0, depth = 0;
            words >> x >> y >> depth;
            EXPECT_FLOAT_EQ(x, expected[projected].x);
            EXPECT_FLOAT_EQ(y, expected[projected].y);
            EXPECT_FLOAT_EQ(depth, expected[projected].depth);
            ++projected;
        } else if (word == "tile" || word == "none") {
            picks.push_back(line);
        }
    }
    EXPECT_EQ(projected, expected.size());
    EXPECT_EQ(picks, (std::vector<std::string>{"tile 0 0", "tile 4 2", "tile 2 1", "none"})) << run.stdoutText;
}

}  // namespace
}  // namespace halvren
