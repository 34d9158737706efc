// The player's battle clicks, pushes, medicine and the enemies' plans
// through world_tool, over the world's installed battle clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// A plain substring search, so an expected text may stop partway through an output line, as "+
// push 0 1 to 2,1 " does, or begin after a line's prefix. A trailing \n in the expected text pins
// the end of the line.
bool inputHas(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// Runs the caller's steps on a shared stage, a grid of 6 columns and 4 rows: the wolf at 0,1, the
// mule beside it at 1,1 and the fox at 4,3. The phase is the player's and the wolf is selected, so
// a case can begin with a click.
testing::ProgramRun runInputTool(const std::vector<std::string>& steps) {
    // The order of the fighter steps matters to the expected texts: wolf, mule and fox appear in
    // the dumped rows as 0, 1 and 2, and "push 0 1" is the wolf pushing the mule. A fighter added
    // by a case must come after these three.
    std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME, "arena", "seed 4", "object camp level",
                                     "object wolf actor walk_range=3", "object mule actor movable=1", "object fox actor",
                                     "grid 6 4 cell 32 16 origin 100 50 floor 5", "fighter wolf hero 0 1",
                                     "fighter mule neutral 1 1", "fighter fox enemy 4 3", "phase player", "select wolf"};
    // The case's steps go last because they name objects and tiles that the setup steps create.
    args.insert(args.end(), steps.begin(), steps.end());
    return testing::runProgram(testing::worldToolPath(), args);
}

TEST(BattleInputTool, ClicksWalkFaceAndPush) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        // Texts that must occur somewhere in the output; their order is not compared. With an
        // empty list the case checks just that the tool exits with 0.
        std::vector<std::string> lines;
    };
    // Tiles are given as column then row, and rows grow southward. From the wolf's 0,1 the north
    // neighbour is 0,0, a turn to -1.5707964, and the chest at 0,2 lies south, a turn to
    // +1.5707964. In a dumped row the first number is the row itself: "row 2 0 . . . . ." puts
    // fighter 0 at 0,2.
    const Case cases[] = {
        {"a click on the selected fighter arms the facing mode", {"tile 0 1"}, {"+ facing_mode\n"}},
        // The diagonal click prints nothing: the mode stays armed until the north neighbour turns the wolf.
        {"in the facing mode a diagonal neighbour does nothing, a straight one turns the fighter",
         {"tile 0 1", "tile 1 0", "tile 0 0"},
         {"+ facing_mode\n- facing_mode\n", "+ wolf turn -1.5707964 1 0\n"}},
        {"a click on a free tile of its reach walks there", {"tile 0 2"}, {"+ row 2 0 . . . . .\n"}},
        {"walk mode on the enemy does nothing", {"tile 4 3"}, {}},
        {"the mule, movable, is pushed east",
         {"push 1 1"},
         {"pushed\n", "+ push 0 1 to 2,1 \"pull_wood_box\" after 47\n"}},
        // The actors have no clips: each of the push's two animations holds it until the 900-tick let-go.
        {"the push plays to its end: the wolf on the mule's tile, the mule east of it",
         {"push 1 1", "until idle"},
         {"until idle: 1836 ticks\n", "+ row 1 . 0 1 . . .\n"}},
        {"a push at an empty tile", {"push 5 1"}, {"not pushed\n"}},
        {"a push onto a blocked tile", {"blocked 2 1", "push 1 1"}, {"not pushed\n"}},
        {"a push beside a blocked tile", {"blocked 2 2", "push 1 1"}, {"+ push 0 1 to 2,1 "}},
        // The colt reaches the mule: its tile is an aim candidate once the wolf holds it and is selected again.
        {"attack mode on an aim candidate starts the attack",
         {"object colt weapon class=1 owner=wolf max_damage=12", "hand wolf colt", "select wolf", "attackmode on", "tile 1 1"},
         {"+ action attack 0 @colt at 1,1 0 100 "}},
        {"a recharging weapon says so, plays the no-ammo sound and spends nothing",
         {"object colt weapon class=1 owner=wolf max_damage=12", "hand wolf colt", "select wolf", "attackmode on",
          "recharge colt 1", "tile 1 1"},
         {"+ battle_text \"Recharging\" at ", "+ sound_queue \"battle_noammo\"\n"}},
        {"a weapon whose ammunition the wolf lacks says so",
         {"object colt weapon class=1 owner=wolf max_damage=12 ammo=77", "hand wolf colt", "select wolf", "attackmode on",
          "tile 1 1"},
         {"+ battle_text \"No ammo\" at ", "+ sound_queue \"battle_noammo\"\n"}},
        {"in the counter phase a click on a fighter an aim candidate covers strikes back, in walk mode too",
         {"object colt weapon class=1 owner=wolf max_damage=12", "hand wolf colt", "select wolf", "phase counter", "tile 1 1"},
         {"+ action attack 0 @colt at 1,1 0 100 "}},
        {"a click on a neutral neighbour with an action turns the wolf to it and takes from it",
         {"object chest actor action=7 cnt_itm=1", "fighter chest neutral 0 2", "tile 0 2"},
         {"+ wolf var angle 1.5707964\n", "+ loot_screen 1 @chest @wolf mask 0\n"}},
        {"medicine on a hero two tiles away is out of range",
         {"object elk actor", "fighter elk hero 3 1", "object salve item kind=20 hp=4 count=2 owner=wolf", "medicine salve 3 1"},
         {"medicine out of range\n", "+ battle_text \"Out of range\" at "}},
        {"medicine on itself, then on the enemy",
         {"object salve item kind=20 hp=4 count=2 owner=wolf", "medicine salve 0 1", "medicine salve 4 3"},
         {"medicine used\n", "medicine nothing\n", "turn 0: wolf gives wolf salve: heal +4+0\n"}},
    };
    for (const Case& c : cases) {
        const testing::ProgramRun r = runInputTool(c.steps);
        // A failed exit code ends the whole test here, leaving later cases unrun, while a missing
        // text below is reported and the loop goes on.
        ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.stdoutText << r.stderrText;
        for (const std::string& line : c.lines) EXPECT_TRUE(inputHas(r.stdoutText, line)) << c.what << ": " << line << r.stdoutText;
    }
}

// The enemy's plan: it walks two tiles and the runner goes on to the turn's end.
TEST(BattleInputTool, APlannedEnemyWalksInItsTurn) {
    // The path starts with the fox's own tile 4,3, so three tiles make two steps. The plan has to
    // be set before "end" hands the turn over.
    const testing::ProgramRun r = runInputTool({"plan fox path 4,3 3,3 2,3", "end", "until player 600", "dump"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    // Fighter 2, the fox, now stands in column 2 of row 3, having started in column 4.
    EXPECT_TRUE(inputHas(r.stdoutText, "row 3 . . 2 . . .")) << r.stdoutText;
}

TEST(BattleInputTool, BadStepsAreNamedErrors) {
    std::string longPath = "plan fox path";  // 33 tiles: one more than a plan holds
    // The repeated tile is the fox's own and lies on the grid, so the path differs from a usable
    // one in its length, not in a bad coordinate.
    for (int i = 0; i < 33; ++i) longPath += " 4,3";
    // The first element spells out its type because the loop deduces the list's type from it; the
    // bare braces after it give nothing to deduce from.
    for (const std::vector<std::string>& steps :
         {std::vector<std::string>{"tile 1"}, {"attackmode maybe"}, {"plan fox strike 0 nothing 1 1 0 100"}, {"push a b"},
          {"medicine nothing 1 1"}, {longPath}}) {
        const testing::ProgramRun r = runInputTool(steps);
        EXPECT_TRUE(inputHas(r.stdoutText, "error ")) << steps[0] << r.stdoutText;
    }
}

}  // namespace
}  // namespace halvren
