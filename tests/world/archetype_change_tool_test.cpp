// A project hero turned into an archetype by a scene's morph, through the
// world tool: once the morph has run out, the hero takes the archetype's
// values, its ability components are made again from the archetype's row and
// come before the script components it had, and Object.OnCreate runs again.
#include <gtest/gtest.h>

#include <string>

#include "support/game_folder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(ArchetypeChangeTool, AMorphedHeroTakesTheArchetypesValuesAndAbilities) {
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
              "component Glow for fighter {\n"
              "    fn OnCreate() { print(\"glow: created \" + str(host)); }\n"
              "}\n"
              "hero nato { hp = 7; walk_range = 3; x = 12; y = 12; attach Glow(); }\n"
              "fighter tiger { hp = 50; walk_range = 6; abilities = Abilities(heals = \"salve\"); }\n"
              "level yard { }\n"
              "scene change { actor::Morph(\"nato\", \"tiger\", \"\", \"\"); }\n"
              "scene vanish { actor::Morph(\"nato\", \"ghost\", \"\", \"\"); }\n" +
              testing::projectUiRows());
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    // The morph's delay and life (30 ticks each) run out at tick 61.
    const auto early = testing::runProgram(testing::worldToolPath(),
                                           {"--project", dir.path(), "--info", "start yard nato", "scriptlet change",
                                            "tick 60"},
                                           options);
    ASSERT_EQ(early.exitCode, 0) << early.stderrText;
    EXPECT_EQ(early.stdoutText.find("+ nato var hp 50"), std::string::npos);
    EXPECT_EQ(countOf(early.stderrText, "print \"glow: created nato\""), 1u) << early.stderrText;

    const auto run = testing::runProgram(testing::worldToolPath(),
                                         {"--project", dir.path(), "--info", "start yard nato", "scriptlet change",
                                          "tick 61", "dump"},
                                         options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stdoutText.find("tick 61\n- tick 60\n"), std::string::npos);
    EXPECT_NE(run.stdoutText.find("+ tick 61\n+ nato var hp 50\n+ nato var walk_range 6\n+ nato comp Heals\n"),
              std::string::npos)
        << run.stdoutText;
    EXPECT_NE(run.stdoutText.find("nato comp Heals\nnato comp Glow\n"), std::string::npos) << run.stdoutText;
    EXPECT_EQ(countOf(run.stderrText, "print \"glow: created nato\""), 2u) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("warning"), std::string::npos) << run.stderrText;

    // No block of that name: a warning, and the hero stays as it was.
    const auto none = testing::runProgram(testing::worldToolPath(),
                                          {"--project", dir.path(), "--info", "start yard nato", "scriptlet vanish",
                                           "tick 61", "dump"},
                                          options);
    ASSERT_EQ(none.exitCode, 0) << none.stderrText;
    EXPECT_NE(none.stderrText.find("warning: morph ghost: no such archetype\n"), std::string::npos) << none.stderrText;
    EXPECT_EQ(countOf(none.stderrText, "print \"glow: created nato\""), 1u) << none.stderrText;
    EXPECT_NE(none.stdoutText.find("\nnato var hp 7\n"), std::string::npos);
    EXPECT_EQ(none.stdoutText.find("nato comp Heals"), std::string::npos);
}

}  // namespace
}  // namespace halvren
