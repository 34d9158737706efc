// A fault in a block's value, through the world tool: the warning names the
// file the value was written in and its line, the object is made all the same.
#include <gtest/gtest.h>

#include <string>

#include "support/game_folder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

TEST(BlockFaultTool, AValuesFaultNamesTheBlocksFile) {
    testing::TempDir dir;
    dir.write("halvren.mod", "format = hvs\n");
    dir.write("src/main.hvs",
              "game quest {\n"
              "    start = yard;\n"
              "    party = [nato];\n"
              "    music = Music(level_up = \"up\", battle_enter = \"enter\");\n"
              "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
              "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
              "}\n"
              "hero nato { hp = 7; walk_range = 3; }\n" +
                  testing::projectUiRows());
    dir.write("src/places.hvs",
              "level yard {\n"
              "    item f { var any v = [1][3]; }\n"
              "}\n");
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(testing::worldToolPath(), {"--project", dir.path(), "start yard nato"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    EXPECT_NE(run.stderrText.find("warning: f: places.hvs:2: index 3 of a list of 1\n"), std::string::npos)
        << run.stderrText;
    EXPECT_NE(run.stdoutText.find("\nobject f item"), std::string::npos) << run.stdoutText;
}

}  // namespace
}  // namespace halvren
