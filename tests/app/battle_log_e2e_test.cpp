// The battle log of a project battle's start: the file the program writes
// where HALVREN_BATTLE_LOG points holds the lines the world tool writes for
// the same start, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "base/fs.h"
#include "support/game_folder.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren::app {
namespace {

// A battle on the sample game's level whose fighter is given components
// that its kind refuses or that do not exist: the start logs both.
void writeProject(const testing::TempDir& project) {
    project.write("halvren.mod", "format = hvs\n");
    project.write("src/assets/levels/sample/grid.cm",
                  "centerX=0\ncenterY=0\ncenterZ=0\nrotation=0\nxSize=32\nySize=32\nwidth=4\nheight=3\n....\n....\n..O.\n");
    project.write("src/main.hvs",
                  testing::battleGameBlock("sample", "nato") +
                  "component Lamp for item { }\n"
                  "component Guard for area { }\n"
                  "hero nato { hp = 30; walk_range = 4; x = 16; y = 16;\n"
                  "    abilities = Abilities(scripts = [Guard(), Gone()]); }\n"
                  "battle sample {\n"
                  "    fighter wolf { hp = 3; walk_range = 2; x = 64; y = 48;\n"
                  "        abilities = Abilities(scripts = [Lamp(), Missing()]); }\n"
                  "}\n" +
                  testing::projectUiRows());
}

// The battle log's lines are the ones the start step writes before the dump,
// each indented by two blanks.
std::string leadingLogLines(const std::string& out) {
    std::size_t end = 0;
    while (out.compare(end, 2, "  ") == 0) {
        const std::size_t eol = out.find('\n', end);
        if (eol == std::string::npos) return out;
        end = eol + 1;
    }
    return out.substr(0, end);
}

TEST(BattleLogEndToEnd, AProjectBattleStartWritesTheDriversLogToTheNamedFile) {
    testing::TempDir project;
    writeProject(project);

    testing::ProgramOptions toolOptions;
    toolOptions.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const testing::ProgramRun tool =
        testing::runProgram(testing::worldToolPath(), {"--project", project.path(), "start sample"}, toolOptions);
    ASSERT_EQ(tool.exitCode, 0) << tool.stderrText;
    const std::string expected = leadingLogLines(tool.stdoutText);
    ASSERT_EQ(expected, "  wolf: Lamp is not for fighter\n  wolf: no component Missing\n"
                        "  nato: Guard is not for fighter\n  nato: no component Gone\n")
        << tool.stdoutText;

    // Appended: a second start adds the same lines again.
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    isolated.options.env["HALVREN_BATTLE_LOG"] = work.file("battle.log");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const testing::ProgramRun run =
            isolated.run({project.path(), "--start", "battle:sample", "--mute", "--input", "w 2; q"});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        auto log = fs::readFile(work.file("battle.log"));
        ASSERT_TRUE(log);
        std::string want;
        for (int k = 0; k < round; ++k) want += expected;
        EXPECT_EQ(*log, want);
    }

    // "-" is the program's standard output.
    isolated.options.env["HALVREN_BATTLE_LOG"] = "-";
    const testing::ProgramRun toStdout =
        isolated.run({project.path(), "--start", "battle:sample", "--mute", "--input", "w 2; q"});
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.stderrText;
    EXPECT_EQ(toStdout.stdoutText, expected);
}

}  // namespace
}  // namespace halvren::app
