// The grid key through the program's own input: in a battle Tab shows the
// battle grid's lines and Tab again hides them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs.h"
#include "support/game_folder.h"
#include "support/isolated_run.h"
#include "support/marker_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

// A project battle on the sample level's 4 x 3 grid: nato against the wolf.
void writeGridProject(const testing::TempDir& project) {
    project.write("halvren.mod", "format = hvs\n");
    project.write("src/assets/levels/sample/grid.cm",
                  "centerX=0\ncenterY=0\ncenterZ=0\nrotation=0\nxSize=32\nySize=32\nwidth=4\nheight=3\n....\n....\n..O.\n");
    project.write("src/main.hvs", testing::battleGameBlock("sample", "nato") +
                                      // The tile flash stands still: a frame does not change with the tick.
                                      "BattleGrid(flash_min = 0.3, flash_max = 0.3);\n"
                                      "hero nato { hp = 30; walk_range = 2; x = 16; y = 16; }\n"
                                      "battle sample {\n"
                                      "    fighter wolf { hp = 30; walk_range = 0; x = 64; y = 48; }\n"
                                      "}\n" +
                                      testing::projectUiRows());
}

struct Shots {
    int exitCode = 0;
    std::string stderrText;
    std::vector<std::string> pictures;
};

Shots runShots(const std::vector<std::string>& args, const std::string& game, const std::string& script,
               const std::vector<std::string>& names) {
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = game;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--mute", "--input", script});
    const testing::ProgramRun run = isolated.run(all);
    Shots shots{run.exitCode, run.stderrText, {}};
    for (const std::string& name : names) {
        auto bytes = fs::readFile(work.file(name));
        EXPECT_TRUE(bytes) << name;
        shots.pictures.push_back(bytes ? *bytes : std::string());
    }
    return shots;
}

TEST(GridKeyEndToEnd, TabShowsAndHidesTheBattleGridsLines) {
    testing::TempDir game, project;
    // The line texture only: no comets or markers move between the shots.
    testing::writeMarkerGame(game.path(), {false, false, true});
    writeGridProject(project);
    const Shots shots = runShots({project.path(), "--start", "battle:sample"}, game.path(),
                                 "w 3; s off.png; p Tab; w 50; s shown.png; p Tab; w 50; s hidden.png; q",
                                 {"off.png", "shown.png", "hidden.png"});
    ASSERT_EQ(shots.exitCode, 0) << shots.stderrText;
    EXPECT_TRUE(shots.pictures[0] != shots.pictures[1]) << "Tab showed no lines";
    EXPECT_TRUE(shots.pictures[0] == shots.pictures[2]) << "Tab again left lines";
}

}  // namespace
}  // namespace halvren::app
