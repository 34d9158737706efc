// The level switch and the menu through the world tool: a location, a
// battle and back, then a save, its load and a retry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/class_levels.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"

namespace halvren {
namespace {

class LevelSwitchTool : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string hero =
            "int classic_id;\nint x;\nint y;\nint wounds;\nfunction init() { classic_id = 20; }\n";
        testing::writeClassLevels(
            dir.file("dat"),
            {{"city", {{"city.lev", "string heard;\nint visits;\n"
                                    "function restore() { visits = visits + 1; }\n"
                                    "function AfterBattle(string from) { heard = from; }\n"},
                       {"kestrov.hro", hero}},
              {{"city.ar", testing::areasText({{"exit", {{560, 380, 0}, {630, 380, 0}, {630, 470, 0}, {560, 470, 0}},
                                                true, {595, 425}}})}}},
             {"04__radu_dov", {{"combatlevel.lev", "int round;\nfunction init() { round = 1; }\n"}}}});
        options.env["HALVREN_SAVES"] = saves.path();
        options.env["APPDATA"] = std::nullopt;
    }
    testing::ProgramRun run(const std::vector<std::string>& steps) {
        std::vector<std::string> args = {"--game", dir.path()};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args, options);
    }
    testing::TempDir dir;
    testing::TempDir saves;
    testing::ProgramOptions options;
};

TEST_F(LevelSwitchTool, ALocationABattleBackThenSaveLoadAndRetry) {
    const auto r = run({"start city kestrov", "call kestrov init", "go 04__radu_dov", "back", "menu save 3", "menu load 3",
                        "menu retry"});
    testing::expectWorldToolGolden(r, "scenario", 0, "level_switch");
    EXPECT_TRUE(saves.exists("slot4.hvsave"));
}

// "LEVEL@AREA" puts the party at the area's points as the program's --start
// does: the hero is placed there, and only its place changed.
TEST_F(LevelSwitchTool, TheStartAreaPlacesTheParty) {
    const auto plain = run({"start city kestrov"});
    const auto atExit = run({"start city@EXIT kestrov"});
    ASSERT_EQ(atExit.exitCode, 0) << atExit.stdoutText << atExit.stderrText;
    EXPECT_EQ(atExit.stderrText, "");
    std::string expected = plain.stdoutText;
    const auto swap = [&](const std::string& from, const std::string& to) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    swap("object kestrov actor hero fighter\n", "object kestrov actor hero fighter placed\n");
    swap("kestrov var x 0\nkestrov var y 0\n", "kestrov var x 753\nkestrov var y 184\n");
    swap("kestrov screen 0 0\n", "kestrov screen 560.1171 379.4694\n");  // the exit's point, projected
    EXPECT_EQ(atExit.stdoutText, expected);
    const auto missing = run({"start city@gate kestrov"});
    EXPECT_EQ(missing.stdoutText, plain.stdoutText);
    EXPECT_EQ(missing.stderrText, "warning: --start: no area gate in city\n");
}

// Retry in the battle starts it again with the party carried into it; after
// the battle, the battle-return snapshot becomes the loaded game and the
// battle starts afresh from it.
TEST_F(LevelSwitchTool, RetryInAndAfterABattle) {
    const auto r = run({"start city kestrov", "go 04__radu_dov", "menu retry", "back", "menu retry"});
    testing::expectWorldToolGolden(r, "retry", 0, "level_switch");
}

}  // namespace
}  // namespace halvren
