// A project level's hero walking over a path's link through the world tool:
// the path's object says each node it passes and the direction, an area on
// the far side says when the hero walks in and out; whole outputs compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// 16 x 8 cells, a wall down column 7 with one link over it, a raised floor
// on the right.
std::string trailWalkMap() {
    std::vector<testing::WalkCellSpec> cells;
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            testing::WalkCellSpec cell{1, static_cast<std::uint16_t>(x >= 8 ? 12 : 0)};
            if (x == 7) cell.flags = 0;
            cells.push_back(cell);
        }
    cells[2 * 16 + 5].flags |= 2;
    cells[2 * 16 + 10].flags |= 4;
    return testing::walkMapBytes(16, 8, cells);
}

void writeTrail(const testing::TempDir& dir) {
    dir.write("halvren.mod", "format = hvs\n");
    dir.write("src/assets/levels/trail/walk.wm", trailWalkMap());
    // The porch lies across the hero's way past the link; the goal is beyond it.
    dir.write("src/assets/levels/trail/areas.ar",
              testing::areasText({{"porch", {{88, 0, 0}, {100, 0, 0}, {100, 40, 0}, {88, 40, 0}}}}));
    dir.write("src/main.hvs",
              "game quest {\n"
              "    start = trail;\n"
              "    party = [nato];\n"
              "    music = Music(level_up = \"up\", battle_enter = \"enter\");\n"
              "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
              "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
              "}\n"
              "component Marker for path {\n"
              "    fn OnNode(no, dir, walker) { print(\"node \" + str(no) + \" dir \" + str(dir) + \" by \" + str(walker)); }\n"
              "}\n"
              "component Porch for area {\n"
              "    fn OnEnter(hero) { print(\"porch: enter \" + str(hero)); }\n"
              "    fn OnLeave(hero) { print(\"porch: leave \" + str(hero)); }\n"
              "}\n"
              "hero nato { x = 12; y = 12; }\n"
              "level trail {\n"
              "    path upper { link = [5, 2, 10, 2];\n"
              "        points = [PathPoint(x = 50, y = 16, z = 0), PathPoint(x = 60, y = 12, z = 4), PathPoint(x = 70, y = 16, z = 8)];\n"
              "        attach Marker(); }\n"
              "    area porch { attach Porch(); }\n"
              "}\n" +
              testing::projectUiRows());
}

// East over the link and through the porch, then back west over it: the
// nodes come forward, then backward; the porch is entered and left each way.
TEST(PathWalkTool, AHeroWalkingOverALinkTellsThePathAndTheArea) {
    testing::TempDir dir;
    writeTrail(dir);
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(testing::worldToolPath(),
                                         {"--project", dir.path(), "--info", "start trail nato", "place nato 12 12",
                                          "speed nato 4", "order nato walk 116 20", "tick 40", "order nato walk 12 12",
                                          "tick 40"},
                                         options);
    testing::expectWorldToolGolden(run, "path_walk", 0, "world_tick");
}

}  // namespace
}  // namespace halvren
