// The world tool's route step over two levels: the sample game's, seen
// through its camera with a link along its top row, and a walled ward without
// a camera whose two links cross its wall; whole outputs compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sample_archives.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

TEST(WorldToolRoute, SampleLevelRoutesThroughItsCamera) {
    const auto run = testing::runProgram(
        testing::worldToolPath(),
        {"--game", HALVREN_SAMPLE_GAME, "start sample",
         // across the floor; along the top row over the link and back
         "route 100 100 300 200", "route 20 12 100 12", "route 100 12 20 12",
         // onto the unwalkable border, far off the map, on the second layer
         "route 300 204 636 200", "route 300 204 5000 5000", "route 300 204 340 260 second"});
    testing::expectWorldToolGolden(run, "route_sample");
}

// 16 x 8 cells, a wall down column 7 with two links over it, and a raised
// floor on the right.
std::string wardWalkMap() {
    std::vector<testing::WalkCellSpec> cells;
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            testing::WalkCellSpec cell{1, static_cast<std::uint16_t>(x >= 8 ? 12 : 0)};
            if (x == 7) cell.flags = 0;
            cells.push_back(cell);
        }
    cells[2 * 16 + 5].flags |= 2;
    cells[2 * 16 + 10].flags |= 4;
    cells[6 * 16 + 10].flags |= 2;
    cells[6 * 16 + 4].flags |= 4;
    return testing::walkMapBytes(16, 8, cells);
}

TEST(WorldToolRoute, WardRoutesCrossItsWallOverTheLinks) {
    testing::TempDir game;
    const std::string paths =
        testing::pathsText({{"upper", {5, 2, 10, 2}, {{50, 16, 0, 0}, {60, 12, 0, 4}, {70, 16, 0, 8}}},
                            {"lower", {10, 6, 4, 6}, {{76, 52, 0, 8}, {44, 52, 0, 0}}}});
    testing::writeSampleGameFolder(game.path(), "ward", 128, 64,
                                   {{"ward/other.dat", "ward.wm", wardWalkMap()}, {"ward/other.dat", "ward.ap", paths}});
    const auto run = testing::runProgram(
        testing::worldToolPath(),
        {"--game", game.path(), "start ward",
         // east over the upper link, west over the lower one, within one side
         "route 12 12 116 20", "route 116 52 12 60", "route 12 12 40 50",
         // standing on a link's source cell that is the goal, from off the map
         "route 44 20 44 20", "route -30 20 20 20"});
    testing::expectWorldToolGolden(run, "route_ward");
}

}  // namespace
}  // namespace halvren
