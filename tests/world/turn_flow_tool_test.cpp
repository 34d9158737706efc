// A battle's turn flow through world_tool: the appearance, the pause
// between the sides with its turn starts, the switch, the outcome and the
// wind-down, and the hero selection, each shown by the tool's own ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dat_writer.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

std::size_t countOf(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

testing::ProgramRun runTool(const std::vector<std::string>& steps) {
    std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME};
    args.insert(args.end(), steps.begin(), steps.end());
    return testing::runProgram(testing::worldToolPath(), args);
}

// A hero and an enemy on a 4 x 4 grid, with a battle level.
std::vector<std::string> duel(std::vector<std::string> more) {
    std::vector<std::string> steps = {"arena",
                                      "object camp level",
                                      "object wolf actor hp=100 walk_range=3",
                                      "object bear actor hp=20",
                                      "grid 4 4",
                                      "fighter wolf hero 0 0",
                                      "fighter bear enemy 3 3"};
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// A project whose game block holds `gameFields` beside the party and the
// settings a start needs, with `rest` (heroes, the arena battle, components)
// after it, over a 4 x 3 arena grid.
void writeArenaProject(const testing::TempDir& dir, const std::string& gameFields, const std::string& rest) {
    dir.write("halvren.mod", "format = hvs\n");
    testing::GridSpec grid;
    grid.rows = {"....", "....", "...."};
    dir.write("src/assets/levels/arena/grid.cm", testing::gridText(grid));
    dir.write("src/main.hvs",
              "game quest {\n"
              "    start = arena;\n" +
                  gameFields +
                  "    music = Music(level_up = \"up\", battle_enter = \"enter\", battle = \"fight\", boss = \"boss\");\n"
                  "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
                  "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
                  "}\n" +
                  rest +
                  "Windows(skills = place(at = [5.0, 40.0], from = [-150.0, 40.0], size = [143.0, 323.0]),"
                  " skills_inventory = [16.0, 75.0], stats = place(at = [450.0, 60.0], from = [700.0, 50.0],"
                  " size = [185.0, 336.0]), stats_inventory = [450.0, 10.0], level_up = [250.0, 40.0]);\n"
                  "MainMenu(model = \"menu\", anim = \"menu\", light = \"vardun-light.3df\", circle = \"white_circle.3df\","
                  " flare = \"menuflare.3df\", lens = \"lens.3df\", lens2 = \"lens2.3df\", arrow = \"strzalka.3df\","
                  " cursor = \"kursor.3df\", font = \"3d_menu\", glow = \"3d_menug\","
                  " start_y = tunable(name = \"MENU_START_Y\", d = 220), h_space = tunable(name = \"MENU_H_SPACE\", d = 47));\n"
                  "UiSounds();\n");
}

testing::ProgramRun runProject(const testing::TempDir& dir, std::vector<std::string> steps) {
    steps.insert(steps.begin(), {"--project", dir.path()});
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    return testing::runProgram(testing::worldToolPath(), steps, options);
}

TEST(TurnFlowTool, PausesTurnStartsAndOutcomes) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"a battle without fighters is lost at the end of its opening pause",
         {"arena", "grid 3 3", "until lost"},
         {"until lost: 2 ticks\n"},
         {}},
        {"the opening pause hands the heroes' turn over on its second tick",
         duel({"until player"}),
         {"until player: 2 ticks\n", "+ phase player turn 0\n", "+ selection 0\n", "selected_hero \"wolf\"\n"},
         {}},
        {"the enemies' turn goes on 81 ticks after the switch",
         duel({"until player", "end", "until enemy"}),
         {"+ side_pause 1 next 0 wait 0 delay 80 devices 1\n", "until enemy: 81 ticks\n"},
         {}},
        {"a hero burning at its turn start takes the first blow, then 60 ticks pass",
         duel({"slot wolf burn 3", "until player"}),
         {"turn 0: wolf burning/poisoned: 15\n", "until player: 63 ticks\n"},
         {}},
        {"a hero set burning in the enemies' turn (one turn more) takes nothing yet",
         duel({"slot wolf burn 4", "until player"}),
         {"until player: 2 ticks\n"},
         {"burning/poisoned:"}},
        {"three blows in one tick, each logged, and one wait",
         duel({"slot wolf burn 3", "slot wolf gas 3", "slot wolf bitten 1", "until player"}),
         {"turn 0: wolf burning/poisoned: 15\n", "turn 0: wolf burning/poisoned: 15\n", "turn 0: wolf burning/poisoned: 20\n",
          "until player: 63 ticks\n"},
         {}},
        {"a fighter killed by its burn takes no gas blow, and the battle is lost",
         duel({"object elk actor hp=10", "fighter elk hero 1 1", "slot elk burn 3", "slot elk gas 2", "until lost"}),
         {"turn 0: elk burning/poisoned: 15\n", "+ phase lost turn 0\n"},
         {"elk burning/poisoned: 10"}},
        {"an explodable barrel gets its turn start with the heroes",
         duel({"object barrel actor hp=50 explosive=1", "fighter barrel neutral 2 0", "slot barrel burn 3", "until player"}),
         {"turn 0: barrel burning/poisoned: 15\n", "  barrel explodes\n"},
         {}},
        {"an enemy's burn waits for the enemies' turn start",
         duel({"slot bear burn 3", "until player", "end", "until enemy"}),
         {"turn 0: bear burning/poisoned: 15\n", "until enemy: 142 ticks\n"},
         {}},
        {"the world's selected hero is selected when it can fight",
         duel({"object elk actor hp=5", "fighter elk hero 1 1", "hero elk", "until player"}),
         {"+ selection 2\n"},
         {"+ selection 0\n"}},
        {"a hero out of the party keeps no battle going; its fall is the loss",
         {"arena", "object elk actor hp=5 outside_party=1", "object bear actor hp=20", "grid 4 4", "fighter elk hero 0 0",
          "fighter bear enemy 3 3", "until lost"},
         {"until lost: 2 ticks\n"},
         {}},
        {"a fallen hero loses the battle while another stands",
         duel({"object elk actor hp=5", "fighter elk hero 1 1", "until player", "kill elk 5", "until lost"}),
         {"until lost: 1 ticks\n"},
         {}},
        {"a switch asked for in the appear phase ends the heroes' first turn at once",
         duel({"end", "until enemy"}),
         {"+ switch_requested\n", "+ phase enemy turn 0\n", "until enemy: 83 ticks\n"},
         {}},
        {"selection by name in the heroes' turn",
         duel({"object elk actor hp=5", "fighter elk hero 1 1", "until player", "select elk"}),
         {"+ selection 2\n", "+ selected_hero \"elk\"\n"},
         {}},
        {"automatic play runs the heroes' turn through the side runner",
         duel({"until player", "auto on", "until enemy"}),
         {"+ automatic\n", "  AI wolf at 0,0: path 3, strike no, score 0, to foe 3, move 3\n", "  AI final wolf: 2,2\n",
          "until enemy: 180 ticks\n"},
         {}},
        {"no selection in the counter phase, nor of an enemy",
         duel({"until player", "phase counter", "select wolf", "phase player", "select bear"}),
         {},
         {"- selection 0\n"}},
        // The selection's control value starts over only when another fighter becomes current.
        {"the same hero selected again keeps the control value",
         duel({"object elk actor hp=5", "fighter elk hero 1 1", "until player", "control 7", "select wolf", "dump"}),
         {"+ selection_control 7\n", "\nselection_control 7\n"},
         {"- selection_control 7\n"}},
        {"another hero made current resets it",
         duel({"object elk actor hp=5", "fighter elk hero 1 1", "until player", "control 7", "select elk"}),
         {"+ selection 2\n", "- selection_control 7\n"},
         {}},
        {"a click on another hero resets it too",
         duel({"object elk actor hp=5", "fighter elk hero 1 1", "until player", "control -3", "tile 1 1"}),
         {"+ selection 2\n", "- selection_control -3\n"},
         {}},
        {"a refused selection keeps it: the counter phase, an enemy, a hero out of the party",
         duel({"object elk actor hp=5", "fighter elk hero 1 1", "object yak actor hp=5 outside_party=1",
               "fighter yak hero 2 2", "until player", "control 7", "phase counter", "select elk", "phase player",
               "select bear", "select yak"}),
         {"+ selection_control 7\n"},
         {"- selection_control 7\n", "+ selection 2\n", "+ selection 3\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ProgramRun r = runTool(c.steps);
        ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
        for (const std::string& line : c.present) EXPECT_TRUE(has(r.stdoutText, line)) << line << r.stdoutText;
        for (const std::string& line : c.absent) EXPECT_FALSE(has(r.stdoutText, line)) << line;
    }
}

// The end music is asked for once, on the 90th tick after the outcome: the
// victory track after a win, the game-over track after a loss.
TEST(TurnFlowTool, TheEndMusicComesOnceOnTheNinetiethTick) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        const char* music;
    };
    const Case cases[] = {
        {"won", duel({"until player", "kill bear 20", "until won", "tick 89"}), "+ music_queue \"victory\" 1\n"},
        {"lost", duel({"until player", "kill wolf 100", "until lost", "tick 89"}), "+ music_queue \"gameover\" 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps = c.steps;
        testing::ProgramRun r = runTool(steps);
        ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
        EXPECT_FALSE(has(r.stdoutText, "music_queue")) << r.stdoutText;
        steps.push_back("tick 200");
        r = runTool(steps);
        EXPECT_EQ(countOf(r.stdoutText, c.music), 1u) << r.stdoutText;
    }
}

// A wait that never ends stops the run: "timeout", exit code 1.
TEST(TurnFlowTool, UntilGivesUpWithTimeout) {
    const testing::ProgramRun r = runTool(duel({"until player", "end", "until player 50"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(has(r.stdoutText, "timeout\n")) << r.stdoutText;
    EXPECT_FALSE(has(r.stdoutText, "error ")) << r.stdoutText;
}

}  // namespace
}  // namespace halvren

namespace halvren {
namespace {

// A project battle played to its outcome: the heroes' turns end by the
// tool, the enemies' turns run through the side runner (the wolf walks its
// planned path), the crow, which carries Leaves, leaves the grid after the
// first enemies' turn and is removed at the next heroes' turn end, and the
// wolf's fall wins. The output, battle log among it, is compared whole and
// is the same on a second run.
TEST(TurnFlowTool, AProjectBattlePlayedToItsOutcome) {
    testing::TempDir dir;
    writeArenaProject(dir, "    party = [nato];\n",
                      "component Leaver for fighter { fn Leaves() { return true; } }\n"
                      "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n"
                      "battle arena {\n"
                      "    fighter wolf { hp = 3; walk_range = 2; x = 80; y = 48; }\n"
                      "    fighter crow { hp = 3; walk_range = 1; x = 112; y = 80; attach Leaver(); }\n"
                      "}\n");
    const std::vector<std::string> steps = {"--project", dir.path(), "start arena", "until player", "select nato",
                                            "plan wolf path 2,1 1,1", "end", "until player", "end", "until player",
                                            "kill wolf 3", "until won", "tick 90"};
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const testing::ProgramRun first = testing::runProgram(testing::worldToolPath(), steps, options);
    testing::expectWorldToolGolden(first, "project_battle", 0, "turn_flow");
    EXPECT_TRUE(has(first.stdoutText, "  crow leaves the grid\n")) << first.stdoutText;
    EXPECT_TRUE(has(first.stdoutText, "  crow removed\n"));
    EXPECT_TRUE(has(first.stdoutText, "  AI final wolf: 1,1\n"));
    EXPECT_TRUE(has(first.stdoutText, "+ music_queue \"victory\" 1\n"));
    EXPECT_EQ(testing::runProgram(testing::worldToolPath(), steps, options).stdoutText, first.stdoutText);
}

}  // namespace
}  // namespace halvren

namespace halvren {
namespace {

// The arena of the battles of strikes: the hero nato with a colt (pistol
// rays, 12), the wolf with a claw (melee, 8) and the crow, which Leaves;
// the steps open the battle and shoot the wolf once, then go on with `more`.
std::vector<std::string> strikesBattle(const testing::TempDir& dir, std::vector<std::string> more) {
    writeArenaProject(dir, "    party = [nato];\n",
                      "component Leaver for fighter { fn Leaves() { return true; } }\n"
                      "hero nato { hp = 30; max_hp = 30; accuracy = 90; luck = 0; walk_range = 4; x = 16; y = 16; }\n"
                      "battle arena {\n"
                      "    fighter wolf { hp = 12; max_hp = 12; accuracy = 90; walk_range = 2; x = 80; y = 48; }\n"
                      "    fighter crow { hp = 3; walk_range = 1; x = 112; y = 80; attach Leaver(); }\n"
                      "}\n"
                      "Pattern(name = \"pistol\", rays = \"1,0,s,0,100 2,0,s,0,100 -1,0,s,0,100 -2,0,s,0,100 0,1,s,0,100"
                      " 0,2,s,0,100 0,-1,s,0,100 0,-2,s,0,100\", effects = \"0,0\", classic_id = 1, wide = false);\n"
                      "Pattern(name = \"melee\", rays = \"1,0,s,0,100 -1,0,s,0,100 0,1,s,0,100 0,-1,s,0,100\", effects = \"0,0\","
                      " classic_id = 10, wide = false);\n");
    std::vector<std::string> steps = {"--project", dir.path(), "start arena", "seed 5",
                                            "object colt weapon class=1 owner=nato max_damage=12",
                                            "object claw weapon class=10 owner=wolf max_damage=8", "hand nato colt",
                                            "hand wolf claw", "until player", "select nato", "attack nato colt 2 1",
                                            "until idle"};
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// A project battle of strikes played to its outcome: the hero shoots the
// wolf in its turn, the wolf walks its planned path and claws the hero from
// its last tile, the crow (Leaves) leaves the grid, the hero's second shot
// kills the wolf and, the crow removed at the turn's end, the battle is won
// at the end of the enemies' opening pause. Compared whole; a second run
// gives the same output.
TEST(TurnFlowTool, AProjectBattleOfStrikesPlayedToItsOutcome) {
    testing::TempDir dir;
    const std::vector<std::string> steps =
        strikesBattle(dir, {"plan wolf path 2,1 1,1 1,0 strike 2 claw 0 0 0 100", "end", "until player",
                            "attack nato colt 1 0", "until idle", "end", "until won", "tick 90"});
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const testing::ProgramRun first = testing::runProgram(testing::worldToolPath(), steps, options);
    testing::expectWorldToolGolden(first, "project_strikes", 0, "turn_flow");
    for (const char* line : {"turn 0: nato hits wolf with colt (100%, chance 90%): hit\n",
                             "turn 0: wolf hits nato with claw (100%, chance 90%): hit\n", "  AI final wolf: 1,0\n",
                             "  wolf dies\n", "  crow removed\n", "+ phase won turn 1\n", "+ music_queue \"victory\" 1\n"})
        EXPECT_TRUE(has(first.stdoutText, line)) << line << first.stdoutText;
    EXPECT_EQ(testing::runProgram(testing::worldToolPath(), steps, options).stdoutText, first.stdoutText);
}

}  // namespace
}  // namespace halvren

namespace halvren {
namespace {

// The same battle of strikes with the wolf planning for itself: the driver
// asks its plan (pruned and literal alike, then its reach and distance),
// then the enemies' turn walks and strikes by the planner's plan (the crow's
// too). The output, battle log among it, is compared whole and is the same
// on a second run.
TEST(TurnFlowTool, AProjectBattleWhoseEnemiesPlanForThemselves) {
    testing::TempDir dir;
    const std::vector<std::string> steps = strikesBattle(
        dir, {"ai wolf", "ai wolf literal", "fill wolf 2 1.5", "distance wolf 0 0", "end", "until player"});
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const testing::ProgramRun first = testing::runProgram(testing::worldToolPath(), steps, options);
    testing::expectWorldToolGolden(first, "project_planned", 0, "turn_flow");
    EXPECT_TRUE(has(first.stdoutText, "plan wolf path ")) << first.stdoutText;
    EXPECT_EQ(testing::runProgram(testing::worldToolPath(), steps, options).stdoutText, first.stdoutText);
}

}  // namespace
}  // namespace halvren

namespace halvren {
namespace {

// A weapon set recharging for 3 turns: each heroes' turn end counts it down
// once, each enemies' turn end after it writes its line with the new turn
// number and what is left ("recharging 2", then "recharging 1"); the third
// heroes' turn end brings it to 0 and the next enemies' end writes nothing.
// Compared whole.
TEST(TurnFlowTool, TheRechargeLinesAtConsecutiveTurnEnds) {
    const testing::ProgramRun r =
        runTool(duel({"object colt weapon class=1 owner=wolf", "hand wolf colt", "recharge colt 3", "until player", "end",
                      "until player", "end", "until player", "end", "until player"}));
    testing::expectWorldToolGolden(r, "recharge_lines", 0, "turn_flow");
    const std::size_t second = r.stdoutText.find("turn 1: colt recharging 2\n");
    ASSERT_NE(second, std::string::npos) << r.stdoutText;
    EXPECT_NE(r.stdoutText.find("turn 2: colt recharging 1\n", second), std::string::npos);
    EXPECT_EQ(countOf(r.stdoutText, " recharging "), 2u);
}


// The battle level's end handler hears the outcome before the game's, with
// the same flag: both components come to their hosts as a project loads
// them (the game's through the game object the level start makes), and the
// battle is played to each outcome. Compared whole, the prints among it.
TEST(TurnFlowTool, TheLevelHearsTheBattleEndBeforeTheGame) {
    testing::TempDir dir;
    writeArenaProject(dir, "    party = [nato];\n",
                      "component Closer for level {\n"
                      "    fn OnBattleEnd(won) { if (won) { print(\"battle: won\"); } else { print(\"battle: lost\"); } }\n"
                      "}\n"
                      "component Keeper for game {\n"
                      "    fn OnBattleEnd(won) { if (won) { print(\"game: won\"); } else { print(\"game: lost\"); } }\n"
                      "}\n"
                      "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n"
                      "battle arena {\n"
                      "    attach Closer();\n"
                      "    fighter wolf { hp = 3; walk_range = 2; x = 80; y = 48; }\n"
                      "}\n");
    struct Case {
        const char* golden;
        const char* kill;
        const char* until;
        const char* first;
        const char* second;
    };
    const Case cases[] = {{"battle_end_won", "kill wolf 3", "until won", "print \"battle: won\"", "print \"game: won\""},
                          {"battle_end_lost", "kill nato 30", "until lost", "print \"battle: lost\"", "print \"game: lost\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const testing::ProgramRun r = runProject(dir, {"--info", "start arena", "until player", c.kill, c.until});
        testing::expectWorldToolGolden(r, c.golden, 0, "turn_flow");
        EXPECT_TRUE(has(r.stdoutText, "game comp Keeper\n")) << r.stdoutText;
        const std::size_t first = r.stderrText.find(c.first);
        ASSERT_NE(first, std::string::npos) << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.second, first), std::string::npos) << r.stderrText;
        EXPECT_EQ(countOf(r.stderrText, "print \""), 2u) << r.stderrText;
    }
}

// Three fighters of a project battle that appear later (fighter::Appear in
// their OnStart) walk in one at a time, each only once the one before has
// come to rest on its entry tile; then the heroes' turn opens. The run to the
// heroes' turn is compared whole; a run tick by tick shows the order.
TEST(TurnFlowTool, ThreeAppearingFightersEnterOneAtATime) {
    testing::TempDir dir;
    writeArenaProject(dir, "    party = [nato];\n",
                      "component Late for fighter {\n"
                      "    param int row;\n"
                      "    fn OnStart() { fighter::Appear(host, 3, row, 2, row); }\n"
                      "}\n"
                      "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n"
                      "battle arena {\n"
                      "    fighter wolf { hp = 3; walk_range = 2; x = 80; y = 48; attach Late(row = 2); }\n"
                      "    fighter crow { hp = 3; walk_range = 2; x = 112; y = 16; attach Late(row = 1); }\n"
                      "    fighter owl { hp = 3; walk_range = 2; x = 112; y = 80; attach Late(row = 0); }\n"
                      "}\n");
    testing::expectWorldToolGolden(runProject(dir, {"start arena", "until player"}), "three_appear", 0, "turn_flow");
    const std::string ticks = runProject(dir, {"start arena", "tick 200"}).stdoutText;
    std::size_t at = 0;
    for (const char* line : {"+ appearing 0\n", "- appearing 0\n", "+ appearing 1\n", "- appearing 1\n", "+ appearing 2\n",
                             "- appearing 2\n", "+ phase player turn 0\n"}) {
        const std::size_t found = ticks.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << ticks.substr(at, 2000);
        at = found + 1;
    }
}

// A time bomb of timer 2 whose blast weapon (the Device row of kind blast)
// strikes its tile and the four beside it for 5, and the hero to throw it.
constexpr const char* kBombRows =
    "Device(kind = time_bomb, archetype = \"mine\", prefix = \"Mine\", timer = 2);\n"
    "Device(kind = blast, archetype = \"boom\", prefix = \"Boom\");\n"
    "WeaponClass(name = \"time_bomb\", classic_id = 9, kind = time_bomb);\n"
    "WeaponClass(name = \"blast\", classic_id = 12);\n"
    "Pattern(name = \"time_bomb\", effects = \"0,0\", classic_id = 9);\n"
    "Pattern(name = \"blast\", rays = \"0,0,s,0,100\", effects = \"0,0 1,0 -1,0 0,1 0,-1\", classic_id = 12, wide = false);\n"
    "fighter mine { hp = 1; walk_range = 0; }\n"
    "weapon boom { class = blast; attack_zone = blast; max_damage = 5; }\n"
    "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n";

// A time bomb of timer 2 placed in the heroes' turn counts down in the
// pause after each heroes' turn and blasts in the second: its line, the
// blast weapon made from the Device row of kind blast striking the wolf
// beside it, the bomb off the field and removed, the explosion's sound (its
// billboard has played out within the pause), and the pause going on 90
// ticks later. Compared whole.
TEST(TurnFlowTool, ATimeBombBlastsInTheSecondPause) {
    testing::TempDir dir;
    writeArenaProject(dir, "    party = [nato];\n",
                      std::string(kBombRows) +
                          "battle arena {\n"
                          "    fighter wolf { hp = 30; walk_range = 0; x = 112; y = 48; }\n"
                          "}\n");
    const testing::ProgramRun r =
        runProject(dir, {"start arena", "seed 2", "object bomb weapon class=9 owner=nato", "hand nato bomb", "until player",
                         "attack nato bomb 2 1", "until idle", "end", "until player", "end", "until player"});
    testing::expectWorldToolGolden(r, "time_bomb_blast", 0, "turn_flow");
    for (const char* line : {"  bomb at 2,1\n", "+ Mine1 device_number 1\n", "  Mine1: blast\n",
                             "turn 1: Mine1 hits wolf with Boom2 (100%, chance 0%): hit\n",
                             "+ object Mine1 actor placed disabled off\n", "+ object Boom2 weapon disabled off\n",
                             "until player: 174 ticks\n"})
        EXPECT_TRUE(has(r.stdoutText, line)) << line << r.stdoutText;
    // One explosion sound, queued by the explosion's own step at its screen point.
    EXPECT_EQ(countOf(r.stdoutText, "+ sound_request \"granat\" "), 1u) << r.stdoutText;
}

// A thrown ball that comes to rest lies with countdown 3; each heroes' turn
// end lowers it, and the pause that finds it at 1 blasts it: its line, then
// the strike with the roll stored at the throw (the bear beneath it hit).
// Compared whole.
TEST(TurnFlowTool, AThrownBallBlastsWithItsStoredRoll) {
    testing::TempDir dir;
    writeArenaProject(dir, "",
                      "WeaponFx(id = 1072, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0],"
                      " target = [0.0, 0.0, 0.0], effect = \"kula\", size = 130.0, lying = true),"
                      " set = [S(f = speed, v = N(d = 130.0, div = 7.0))], start_at = self([0.0, 0.0, 0.0]), look = ball));\n"
                      "Pattern(name = \"ball\", rays = \"3,0,s,0,100\", effects = \"0,0\", classic_id = 11, wide = false);\n");
    const testing::ProgramRun r = runProject(
        dir, {"arena", "seed 2", "object camp level", "object wolf actor hp=30 accuracy=90 luck=0", "object bear actor hp=30",
              "object orb weapon class=11 owner=wolf max_damage=9 effects_from=1072", "grid 6 4 cell 32 16 origin 100 50 floor 5",
              "fighter wolf hero 0 1", "fighter bear enemy 3 1", "hand wolf orb", "phase player", "attack wolf orb 3 1",
              "until idle", "end", "until player", "end", "until player"});
    testing::expectWorldToolGolden(r, "ball_blast", 0, "turn_flow");
    std::size_t at = 0;
    for (const char* line : {"turn 0: ball of wolf lies at 3,1, countdown 3\n", "roll 4 90 hit countdown 2 ",
                             "roll 4 90 hit countdown 1 ", "turn 1: ball of wolf blasts at 3,1\n",
                             "turn 1: wolf hits bear with orb (100%, chance 90%): hit\n"}) {
        const std::size_t found = r.stdoutText.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << r.stdoutText;
        at = found + 1;
    }
}

// The turn change's hooks and counters in a loaded project, over one round:
// the fighters' turn hooks with the side, the level's turn hooks before the
// game's with the turn number (the enemies' end with the number before it
// is counted up, then Battle.OnEnemyTurnOver, then the MidDialog row of the
// level's mode and turn: its dialogue, which the project lacks, is warned
// of), a CanWalk answer of 0 and a WalkRange answer " 3 " at every turn
// start, and a hero asleep for a turn that starts its turn with no moves and
// wakes at the turn's end. The prints and the battle log compared whole.
TEST(TurnFlowTool, TheTurnChangesHooksAndCountersInAProject) {
    testing::TempDir dir;
    writeArenaProject(dir, "    party = [nato];\n",
                      "component Clock for level {\n"
                      "    fn OnTurnStart(side, turn) { print(\"battle: start\"); print(side); print(turn); }\n"
                      "    fn OnTurnEnd(side, turn) { print(\"battle: end\"); print(side); print(turn); }\n"
                      "    fn OnEnemyTurnOver(turn) { print(\"battle: enemies over\"); print(turn); }\n"
                      "}\n"
                      "MidDialog(mode = 4, turn = 0, dialog = \"talk\");\n"
                      "MidDialog(mode = 4, turn = 1, dialog = \"later\");\n"
                      "MidDialog(mode = 5, turn = 0, dialog = \"elsewhere\");\n"
                      "component Watch for game {\n"
                      "    fn OnTurnStart(side, turn) { print(\"game: start\"); print(side); print(turn); }\n"
                      "}\n"
                      "component Lame for fighter {\n"
                      "    fn CanWalk() { return 0; }\n"
                      "    fn WalkRange(range) { return \" 3 \"; }\n"
                      "    fn OnTurnStart(side, turn) { print(\"wolf: start\"); print(side); }\n"
                      "    fn OnTurnEnd(side, turn) { print(\"wolf: end\"); print(side); }\n"
                      "}\n"
                      "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n"
                      "battle arena {\n"
                      "    mode = 4;\n"
                      "    attach Clock();\n"
                      "    fighter wolf { hp = 3; walk_range = 2; x = 80; y = 48; attach Lame(); }\n"
                      "}\n");
    const testing::ProgramRun r =
        runProject(dir, {"--info", "start arena", "slot nato sleep 1", "until player", "end", "until player"});
    testing::expectWorldToolGolden(r, "turn_change_hooks", 0, "turn_flow");
    EXPECT_EQ(countOf(r.stdoutText, "  wolf: CanWalk false\n"), 3u) << r.stdoutText;
    EXPECT_EQ(countOf(r.stdoutText, "  WalkRange wolf: 2 -> 3\n"), 3u) << r.stdoutText;
    EXPECT_EQ(countOf(r.stdoutText, "  nato: woke up\n"), 1u) << r.stdoutText;
    EXPECT_TRUE(has(r.stderrText, "print \"battle: enemies over\"\ninfo: arena: print 0\nwarning: dialog talk: NotFound\n"
                                  "info: wolf: print \"wolf: start\"\n"))
        << r.stderrText;
    EXPECT_EQ(countOf(r.stderrText, "warning: dialog "), 1u) << r.stderrText;
}

// A hero's strike at the wolf arms the Transform row of the level's mode;
// its countdown runs out two ticks later and the wolf is transformed. With
// a dialog_delay of 1 the row's dialogue is started in that same tick (the
// project has none: its warning), with 0 never. Compared whole.
TEST(TurnFlowTool, AStrikeArmsTheLevelsTransformation) {
    struct Case {
        const char* golden;
        const char* dialogDelay;
        bool dialogue;
    };
    const Case cases[] = {{"transform_dialog_1", "1", true}, {"transform_dialog_0", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        testing::TempDir dir;
        writeArenaProject(dir, "    party = [nato];\n",
                          std::string("Transform(mode = 3, who = \"wolf\", into = \"bigwolf\", idle = \"growl\", delay = 2,"
                                      " dialog_delay = ") +
                              c.dialogDelay +
                              ", dialog = \"roar\");\n"
                              "Pattern(name = \"pistol\", rays = \"1,0,s,0,100 2,0,s,0,100\", effects = \"0,0\", classic_id = 1,"
                              " wide = false);\n"
                              "hero nato { hp = 30; max_hp = 30; accuracy = 90; luck = 0; walk_range = 4; x = 16; y = 16; }\n"
                              "fighter bigwolf { hp = 40; walk_range = 2; }\n"
                              "battle arena {\n"
                              "    mode = 3;\n"
                              "    fighter wolf { hp = 12; max_hp = 12; walk_range = 2; x = 80; y = 16; }\n"
                              "}\n");
        const testing::ProgramRun r =
            runProject(dir, {"start arena", "seed 5", "object colt weapon class=1 owner=nato max_damage=3", "hand nato colt",
                             "until player", "attack nato colt 2 0", "until idle", "tick 3"});
        testing::expectWorldToolGolden(r, c.golden, 0, "turn_flow");
        EXPECT_TRUE(has(r.stdoutText, "+ transform_countdown 1\n")) << r.stdoutText;
        EXPECT_TRUE(has(r.stdoutText, "tick 64\n  wolf: transform\n")) << r.stdoutText;
        EXPECT_EQ(has(r.stderrText, "warning: dialog roar: NotFound\n"), c.dialogue) << r.stderrText;
    }
}

// Battle.OnTick is heard on every tick: in the appear phase, the opening
// pause, the heroes' turn and the wind-down after the win. Compared whole.
TEST(TurnFlowTool, TheTickHookIsHeardInEveryPhase) {
    testing::TempDir dir;
    writeArenaProject(dir, "    party = [nato];\n",
                      "component Ticker for level { fn OnTick() { print(\"tick\"); } }\n"
                      "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n"
                      "battle arena {\n"
                      "    attach Ticker();\n"
                      "    fighter wolf { hp = 3; walk_range = 2; x = 80; y = 48; }\n"
                      "}\n");
    const testing::ProgramRun r = runProject(dir, {"--info", "start arena", "until player", "kill wolf 3", "until won", "tick 2"});
    testing::expectWorldToolGolden(r, "tick_hook", 0, "turn_flow");
    EXPECT_EQ(countOf(r.stderrText, ": print "), 5u) << r.stderrText;
}

// A project battle with a bomb played to its outcome: the hero places the
// bomb beside the wolf's way, the wolf walks its planned path next to it,
// the crow (Leaves) leaves the grid and is removed at the next heroes' turn
// end, and the bomb's blast in the following pause kills the wolf: the
// battle is won at the pause's end and the victory music follows. Compared
// whole; a second run gives the same output.
TEST(TurnFlowTool, AProjectBattleWithABombPlayedToItsOutcome) {
    testing::TempDir dir;
    writeArenaProject(dir, "    party = [nato];\n",
                      std::string(kBombRows) +
                          "component Leaver for fighter { fn Leaves() { return true; } }\n"
                          "battle arena {\n"
                          "    fighter wolf { hp = 5; max_hp = 5; walk_range = 2; x = 112; y = 80; }\n"
                          "    fighter crow { hp = 3; walk_range = 1; x = 16; y = 80; attach Leaver(); }\n"
                          "}\n");
    const std::vector<std::string> steps = {"start arena", "seed 2", "object bomb weapon class=9 owner=nato", "hand nato bomb",
                                            "until player", "attack nato bomb 2 1", "until idle", "plan wolf path 3,2 3,1",
                                            "end", "until player", "end", "until won", "tick 90"};
    const testing::ProgramRun first = runProject(dir, steps);
    testing::expectWorldToolGolden(first, "project_bomb_battle", 0, "turn_flow");
    std::size_t at = 0;
    for (const char* line : {"  bomb at 2,1\n", "  AI final wolf: 3,1\n", "  crow leaves the grid\n", "  crow removed\n",
                             "  Mine1: blast\n", "  wolf dies\n", "+ phase won turn 1\n", "+ music_queue \"victory\" 1\n"}) {
        const std::size_t found = first.stdoutText.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << first.stdoutText;
        at = found + 1;
    }
    EXPECT_EQ(runProject(dir, steps).stdoutText, first.stdoutText);
}

// A project's game block names the end music: its victory track after a
// win, its game_over track after a loss, once, on the 90th outcome tick.
TEST(TurnFlowTool, TheEndMusicOfTheProjectsGameBlock) {
    testing::TempDir dir;
    writeArenaProject(dir, "    party = [nato];\n    music = Music(victory = \"hurrah\", game_over = \"alas\");\n",
                      "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n"
                      "battle arena {\n"
                      "    fighter wolf { hp = 3; walk_range = 2; x = 80; y = 48; }\n"
                      "}\n");
    struct Case {
        const char* kill;
        const char* until;
        const char* music;
    };
    const Case cases[] = {{"kill wolf 3", "until won", "+ music_queue \"hurrah\" 1\n"},
                          {"kill nato 30", "until lost", "+ music_queue \"alas\" 1\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.until);
        const testing::ProgramRun early = runProject(dir, {"start arena", "until player", c.kill, c.until, "tick 89"});
        ASSERT_EQ(early.exitCode, 0) << early.stdoutText << early.stderrText;
        EXPECT_FALSE(has(early.stdoutText, "music_queue")) << early.stdoutText;
        const testing::ProgramRun r = runProject(dir, {"start arena", "until player", c.kill, c.until, "tick 90"});
        EXPECT_EQ(countOf(r.stdoutText, c.music), 1u) << r.stdoutText;
    }
}

// nato and elk (5 hit points) against the wolf; `field` goes in the game block.
void writeTwoHeroArena(const testing::TempDir& dir, const std::string& field) {
    writeArenaProject(dir, "    party = [nato, elk];\n" + field,
                      "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n"
                      "hero elk { hp = 5; walk_range = 4; x = 16; y = 48; }\n"
                      "battle arena {\n"
                      "    fighter wolf { hp = 3; walk_range = 2; x = 80; y = 48; }\n"
                      "}\n");
}

// The engine's rule with the game's lose_on_hero_death: by default one
// fallen hero loses the battle at the next idle tick while another stands;
// with 0 the battle goes on until no party hero stands. Compared whole.
TEST(TurnFlowTool, AFallenHeroLosesUnlessTheGameSaysOtherwise) {
    struct Case {
        const char* golden;
        const char* field;
        const char* afterElk;
    };
    const Case cases[] = {{"hero_death_loses", "", "+ phase lost turn 0\n"},
                          {"hero_death_goes_on", "    lose_on_hero_death = 0;\n", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        testing::TempDir dir;
        writeTwoHeroArena(dir, c.field);
        const testing::ProgramRun elk = runProject(dir, {"start arena", "until player", "kill elk 5", "tick 1"});
        testing::ProgramRun whole = runProject(dir, {"start arena", "until player", "kill elk 5", "tick 1", "kill nato 30", "tick 1"});
        testing::expectWorldToolGolden(whole, c.golden, 0, "turn_flow");
        if (c.afterElk != nullptr) {
            EXPECT_TRUE(has(elk.stdoutText, c.afterElk)) << elk.stdoutText;
        } else {
            EXPECT_FALSE(has(elk.stdoutText, "phase lost")) << elk.stdoutText;
            EXPECT_TRUE(has(whole.stdoutText, "+ phase lost turn 0\n")) << whole.stdoutText;
        }
    }
}

// The switch is a number: `true` and `false` are none, so the game's row is
// refused with a warning and the rule keeps its built-in value (on).
TEST(TurnFlowTool, ABooleanLoseOnHeroDeathIsRefusedAndTheRuleStaysOn) {
    const std::vector<std::string> steps = {"start arena", "until player", "kill elk 5", "tick 1"};
    testing::TempDir plain;
    writeTwoHeroArena(plain, "");
    const testing::ProgramRun builtin = runProject(plain, steps);
    ASSERT_TRUE(has(builtin.stdoutText, "+ phase lost turn 0\n")) << builtin.stdoutText;
    for (const char* value : {"true", "false"}) {
        SCOPED_TRACE(value);
        testing::TempDir dir;
        writeTwoHeroArena(dir, std::string("    lose_on_hero_death = ") + value + ";\n");
        const testing::ProgramRun r = runProject(dir, steps);
        EXPECT_EQ(r.stderrText, "warning: rules main.hvs:1: game quest: Value: expected a number\n");
        EXPECT_EQ(r.stdoutText, builtin.stdoutText);
    }
}


// A Vardun combat level built by the fixture writers: the campaign's hero
// from the game-start scripts, a boss of battle class 8 (whose built-in
// abilities make it an Avenger for "grandma") and grandma. The hero's shot
// kills the boss; its Avenger answer turns grandma on the hero and asks for
// the turn's end while the shot still plays; the first idle tick after it
// carries the request out: the enemies' turn begins with its pause.
// Compared whole.
TEST(TurnFlowTool, AnAvengersEndTurnRequestEndsTheHeroesTurn) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    const std::string fighter = "int walk_range;\nint hp;\nint max_hp;\nint accuracy;\nint battle_class;\nfloat x;\nfloat y;\n"
                                "float z;\nfloat angle;\n";
    testing::writeDatArchive(dat + "/common/other.dat",
                             {{"gamestart\\kestrov.hro",
                               fighter + "function init() { walk_range = 3; hp = 30; max_hp = 30; accuracy = 100; x = 16; y = 16; }\n"}});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    testing::GridSpec grid;
    grid.rows = {"....", "....", "...."};
    testing::writeDatArchive(dat + "/fort/other.dat", {{"fort.lev", "int iscombat;\n"}, {"fort.cm", testing::gridText(grid)}});
    testing::writeDatArchive(dat + "/fort/sprite.dat", {{"fort.lev", ""}, {"boss.ftr", ""}, {"grandma.ftr", ""}});
    dir.write("mods/fort/boss.ftr",
              fighter + "function init() { walk_range = 2; hp = 1; max_hp = 1; battle_class = 8; x = 80; y = 16; }\n");
    dir.write("mods/fort/grandma.ftr", fighter + "function init() { walk_range = 2; hp = 9; max_hp = 9; x = 112; y = 80; }\n");
    const testing::ProgramRun r = testing::runProgram(
        testing::worldToolPath(),
        {"--game", dir.path(), "start fort", "seed 5", "object colt weapon class=1 owner=kestrov max_damage=12",
         "hand kestrov colt", "until player", "attack kestrov colt 2 0", "tick 60", "until enemy"});
    testing::expectWorldToolGolden(r, "avenger_end_turn", 0, "turn_flow");
    for (const char* line : {"boss comp Avenger\n", "  boss dies\n", "  grandma: target kestrov\n", "+ end_turn_request\n",
                             "- end_turn_request\n", "- phase player turn 0\n", "+ phase enemy turn 0\n"})
        EXPECT_TRUE(has(r.stdoutText, line)) << line << r.stdoutText;
}

}  // namespace
}  // namespace halvren
