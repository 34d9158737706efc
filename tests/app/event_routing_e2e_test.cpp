// The program's own routes from --input: the scaling key rewriting
// halvren.cfg, Escape ending a run outside play mode, and a battle played
// through its panel, keys and tiles.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/fs.h"
#include "support/dat_writer.h"
#include "support/game_folder.h"
#include "support/image_fixtures.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren::app {
namespace {

void writeOneLevel(const testing::TempDir& dir) {
    testing::writeDatArchive(dir.file("dat/common/other.dat"), {});
    const std::vector<std::uint16_t> pixels(std::size_t{64} * 48, testing::rgb565(0, 0, 255));
    testing::writeDatArchive(dir.file("dat/a/sprite.dat"),
                             {{"background\\a.bkg", testing::writeBackground(64, 48, {{0, 0, 64, 48, pixels}})}});
}

std::string scalingLine(const testing::IsolatedRun& isolated) {
    auto text = fs::readFile(isolated.appData.file("Halvren/halvren.cfg"));
    if (!text) return "no file";
    const std::size_t at = text->find("\nscaling = ");
    return at == std::string::npos ? "no key" : text->substr(at + 1, text->find('\n', at + 1) - at - 1);
}

TEST(EventRoutingEndToEnd, TheScalingKeyRewritesTheSettingsAndSixPressesComeBack) {
    testing::TempDir dir;
    writeOneLevel(dir);
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = dir.path();
    testing::ProgramRun run = isolated.run({dir.path(), "--input", "p F10; q"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(scalingLine(isolated), "scaling = sharp");
    run = isolated.run({dir.path(), "--input", "p F10; p F10; p F10; p F10; p F10; q"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(scalingLine(isolated), "scaling = integer");  // sharp and five more
}

TEST(EventRoutingEndToEnd, EscapeOutsidePlayModeEndsTheRun) {
    testing::TempDir dir;
    writeOneLevel(dir);
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = dir.path();
    const testing::ProgramRun run = isolated.run({dir.path(), "--input", "s before.png; w 1; p Escape; w 2; s after.png; w 1"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(fs::exists(dir.file("before.png")));
    EXPECT_FALSE(fs::exists(dir.file("after.png")));
}

// The lines of the log that begin with the prefix, in their order.
std::vector<std::string> routedLinesStartingWith(const std::string& log, std::string_view prefix) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t eol = log.find('\n', at);
        const std::string line = log.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
        if (line.starts_with(prefix)) found.push_back(line);
        if (eol == std::string::npos) break;
        at = eol + 1;
    }
    return found;
}

// A project battle on the sample game's level: nato with the spear in hand
// and the axe in the backpack, the wolf, what `extra` adds to the battle
// block and `top` to the module; the panel has the buttons it places.
void writePanelProject(const testing::TempDir& project, std::string_view nato, std::string_view wolf,
                       std::string_view extra = {}, std::string_view top = {}) {
    project.write("halvren.mod", "format = hvs\n");
    project.write("src/assets/levels/sample/grid.cm",
                  "centerX=0\ncenterY=0\ncenterZ=0\nrotation=0\nxSize=32\nySize=32\nwidth=4\nheight=3\n....\n....\n..O.\n");
    project.write("src/main.hvs",
                  testing::battleGameBlock("sample", "nato") + "hero nato { hp = 30; walk_range = 4; accuracy = 90; " +
                      std::string(nato) +
                      " }\n"
                      "Pattern(name = \"stab\", rays = \"1,0,s,0,100 -1,0,s,0,100 0,1,s,0,100 0,-1,s,0,100\", effects = \"0,0\","
                      " classic_id = 1014, wide = false);\n"
                      "battle sample {\n"
                      "    weapon axe { owner = \"nato\"; place = 1; attack_zone = stab; max_damage = 5; }\n"
                      "    weapon spear { owner = \"nato\"; place = 11; attack_zone = stab; max_damage = 9; }\n"
                      // A component that does not exist puts a line in the battle log at the start.
                      "    fighter wolf { hp = 30; abilities = Abilities(scripts = [Missing()]); " +
                      std::string(wolf) + " }\n" + std::string(extra) +
                      "}\n" +
                      testing::projectUiRows() +
                      "PanelPlace(button = give, rect = [40, 21, 73, 61]);\n"
                      "PanelPlace(button = defend, rect = [224, 21, 257, 61]);\n"
                      "PanelPlace(button = push, rect = [188, 21, 218, 61]);\n"
                      "PanelPlace(button = portrait0, rect = [270, 5, 313, 52]);\n"
                      "PanelPlace(button = end_turn, rect = [574, 21, 602, 60]);\n" +
                      std::string(top));
}

// The battle log a run of the project writes from the input script, run in
// a fresh working folder; the shots the script names are read into `shots`.
std::string runPanelBattle(const testing::TempDir& project, const std::string& script,
                           std::vector<std::string> shotNames = {}, std::vector<std::string>* shots = nullptr) {
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    isolated.options.env["HALVREN_BATTLE_LOG"] = work.file("battle.log");
    const testing::ProgramRun run = isolated.run({project.path(), "--start", "battle:sample", "--mute", "--input", script});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("error"), std::string::npos) << run.stderrText;
    for (const std::string& name : shotNames) {
        auto bytes = fs::readFile(work.file(name));
        EXPECT_TRUE(bytes) << name;
        if (shots != nullptr) shots->push_back(bytes ? *bytes : std::string());
    }
    auto log = fs::readFile(work.file("battle.log"));
    EXPECT_TRUE(log);
    return log ? *log : std::string();
}

// The project's battle played through its panel, its keys and its tiles:
// two runs write the same battle log and the same shots, and the log shows
// what the clicks did.
TEST(EventRoutingEndToEnd, APanelClickedBattleRunsTheSameTwice) {
    testing::TempDir project;
    // nato starts on tile 0,0; the wolf stands on tile 2,1 and, walking nowhere, stays there.
    writePanelProject(project, "x = 16; y = 16;", "walk_range = 0; x = 64; y = 48;");
    // Turn 0: Q puts the axe in hand, the end-turn button. Turn 1: nato
    // walks to tile 1,1 (18,40) and X while it walks does nothing; the right
    // click arms the attack mode, the wolf's tile (45,50) is struck, E ends
    // the turn. Turn 2: defend, then the wolf's tile again (nothing: the turn
    // is spent), the give button twice, a double click on the portrait, the
    // end-turn button.
    const std::string script =
        "w 3; p q; c 590,440; w 100; "
        "c 18,40; w 2; p x; w 90; r 320,200; c 45,50; w 80; p e; w 100; "
        "c 240,440; c 45,50; w 80; c 50,440; c 50,440; b 280,430; c 590,440; w 100; "
        "s shot1.png; v 1; w 1; s shot2.png; w 1; q";
    std::string logs[2];
    std::vector<std::string> shots[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        logs[i] = runPanelBattle(project, script, {"shot1.png", "shot2.png"}, &shots[i]);
        const std::string& log = logs[i];
        EXPECT_TRUE(log.starts_with("  wolf: no component Missing\n")) << log;  // the battle started
        // Three ends of the heroes' turn (button, key, button), each followed by the wolf's turn.
        EXPECT_EQ(routedLinesStartingWith(log, "  AI final wolf: ").size(), 3u) << log;
        // One strike, in turn 1, with the weapon Q put in hand: neither the X
        // during the walk nor the defended turn strikes.
        const std::vector<std::string> strikes = routedLinesStartingWith(log, "turn ");
        ASSERT_EQ(strikes.size(), 1u) << log;
        EXPECT_EQ(strikes[0], "turn 1: nato hits wolf with axe (100%, chance 90%): hit") << log;
        const std::size_t strike = log.find(strikes[0]);
        const std::size_t firstTurnEnd = log.find("  AI final wolf: ");
        EXPECT_LT(firstTurnEnd, strike) << log;
        EXPECT_LT(strike, log.find("  AI final wolf: ", firstTurnEnd + 1)) << log;
        EXPECT_NE(log.find("\n  wolf: -", strike), std::string::npos) << log;  // the damage
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(shots[0], shots[1]);
}



// In push mode a click on the level goes to the push, not to the walk: with
// nothing on tile 1,1 (18,40) to push, nato stays on tile 0,0 and the attack
// on the wolf's tile (45,50) from there reaches nothing. The first right
// click ends the push mode, the next arms the attack mode. Without the push
// mode the click walks and the attack strikes.
TEST(EventRoutingEndToEnd, APushModeClickIsNoWalk) {
    testing::TempDir project;
    writePanelProject(project, "x = 16; y = 16;", "walk_range = 0; x = 64; y = 48;");
    const std::vector<std::string> strike = {"turn 0: nato hits wolf with spear (100%, chance 90%): hit"};
    for (const auto& [script, strikes] :
         {std::pair{"w 3; c 200,440; c 18,40; w 90; r 320,200; r 320,200; c 45,50; w 80; q", std::vector<std::string>{}},
          std::pair{"w 3; p p; c 18,40; w 90; r 320,200; r 320,200; c 45,50; w 80; q", std::vector<std::string>{}},
          std::pair{"w 3; c 18,40; w 90; r 320,200; c 45,50; w 80; q", strike}}) {
        SCOPED_TRACE(script);
        const std::string log = runPanelBattle(project, script);
        EXPECT_EQ(routedLinesStartingWith(log, "turn "), strikes) << log;
    }
}

}  // namespace
}  // namespace halvren::app
