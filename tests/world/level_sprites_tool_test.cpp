// A level's sprites through the world tool: the level start sets the World's
// sprite resolver from its data source, and a bitmap animation reads its
// frame count through the level's sprite cache, filled once per lower-cased name.
#include <gtest/gtest.h>

#include <string>

#include "support/byte_writer.h"
#include "support/game_folder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// A sprite file's header: the magic, a word the frame count does not use, the count.
std::string spriteHeader(std::uint32_t frames) {
    std::string out = "spr1";
    testing::putU32(out, 0);
    testing::putU32(out, frames);
    return out;
}

TEST(LevelSpritesTool, ABitmapAnimationWrapsAtItsSpritesFrameCount) {
    testing::TempDir dir;
    dir.write("halvren.mod", "format = hvs\n");
    dir.write("src/assets/levels/yard/sprites/flame.spr", spriteHeader(3));
    dir.write("src/main.hvs",
              "game quest {\n"
              "    start = yard;\n"
              "    party = [nato];\n"
              "    music = Music(level_up = \"up\", battle_enter = \"enter\");\n"
              "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
              "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
              "}\n"
              "hero nato { hp = 7; walk_range = 3; }\n"
              "level yard {\n"
              "    anim torch { sprite = \"Flame\"; frames_per_second = 30; }\n"
              "    anim lamp { sprite = \"none\"; frames_per_second = 30; }\n"
              "}\n" +
                  testing::projectUiRows());
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(testing::worldToolPath(),
                                         {"--project", dir.path(), "start yard nato", "tick 4", "dump"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    const std::string& out = run.stdoutText;
    // One frame a tick: 1, 2, then back to 0 and 1 on a sprite of three frames.
    EXPECT_NE(out.find("\ntorch var frame 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("+ torch var frame 0\n"), std::string::npos) << out;
    // Without a sprite file the frame count is 0: the frame grows without wrapping.
    EXPECT_NE(out.find("\nlamp var frame 4\n"), std::string::npos) << out;
    // The cache holds each name once, lower-cased, with the count the data source gave.
    EXPECT_NE(out.find("\nsprite_ids \"flame\" 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nsprite_ids \"none\" 0\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace halvren
