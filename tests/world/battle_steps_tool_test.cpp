// Battles built step by step through world_tool: the grid, fighters,
// weapons in hand, the phase and turn, slot fields, blows, states and
// leaving the field; strikes, walks, turns, reach and aim; the outputs
// compared whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// Runs world_tool on lists of battle steps and judges it only by its exit code and printed text.
// runTool passes the steps as arguments, and has searches the output for an exact piece of text.
// The order of steps matters: an object must be declared and a grid laid before a fighter can be
// placed, and the blow or question under test comes last. Expected lines that end in a line break
// also pin where the printed line ends.
bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// Each step goes in as one argument, blanks and all, after the sample game's path; their order is
// kept, since later steps build on earlier ones.
testing::ProgramRun runTool(const std::vector<std::string>& steps) {
    std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME};
    args.insert(args.end(), steps.begin(), steps.end());
    return testing::runProgram(testing::worldToolPath(), args);
}

TEST(BattleStepsTool, TheArenaBattleRunsTheSameEveryTime) {
    // A single argument, an @ and a path, takes the place of steps spelled out one by one.
    const std::string steps = "@" + std::string(HALVREN_SOURCE_DIR) + "/tests/projects/battle_steps/arena.steps";
    const testing::ProgramRun first = runTool({steps});
    testing::expectWorldToolGolden(first, "arena", 0, "battle_steps");
    // The stored output catches a changed battle; this second run catches output that differs from
    // one run to the next.
    EXPECT_EQ(runTool({steps}).stdoutText, first.stdoutText);
}

// The grid's rows show who stands where; a fighter of footprint 2 at the
// last column covers only the tiles inside the grid.
TEST(BattleStepsTool, RowsShowFootprintsClippedToTheGrid) {
    // The ox is placed first and so shows as 0 in the rows, the elk as 1. At column 3, row 1 with
    // footprint 2 the ox would cover columns 3 and 4 of rows 1 and 2; the grid's columns end at 3,
    // so only one tile in each row is marked.
    const testing::ProgramRun r = runTool({"arena", "object ox actor", "object elk actor", "grid 4 3", "blocked 0 2",
                                           "fighter ox enemy 3 1 2", "fighter elk hero 0 0"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    for (const char* line : {"+ row 0 1 . . .\n", "+ row 1 . . . 0\n", "+ row 2 # . . 0\n", "+ battle 4 3\n"})
        EXPECT_TRUE(has(r.stdoutText, line)) << line << r.stdoutText;
}

TEST(BattleStepsTool, BadBattleStepsAreNamedErrors) {
    // The last step of each list is the one that must fail; those before it only prepare the
    // battle, and the last one also labels a failed check.
    struct Case {
        std::vector<std::string> steps;
        const char* error;
    };
    // Most cases go wrong in one place. Columns of a grid 4 wide run from 0 to 3, so blocking
    // column 4 is one too far, and an object already in the battle cannot join it again, even on
    // another tile.
    const Case cases[] = {
        {{"arena", "object ox actor", "fighter ox hero 0 0"}, "error NotFound\n"},  // no battle yet
        {{"arena", "grid 0 3"}, "error BadArgs\n"},
        {{"arena", "grid 4 3 cell 32"}, "error BadArgs\n"},
        {{"arena", "grid 4 3 tilt 1"}, "error BadArgs\n"},
        {{"arena", "grid 4 3", "blocked 4 0"}, "error BadArgs\n"},
        {{"arena", "grid 4 3", "fighter ox hero 0 0"}, "error NotFound\n"},
        {{"arena", "object ox actor", "grid 4 3", "fighter ox giant 0 0"}, "error BadArgs\n"},
        {{"arena", "object ox actor", "grid 4 3", "fighter ox hero 0 0", "fighter ox hero 1 1"}, "error BadArgs\n"},
        {{"arena", "object ox actor", "grid 4 3", "fighter ox hero 0 0", "slot ox wings 1"}, "error BadArgs\n"},
        {{"arena", "object ox actor", "grid 4 3", "fighter ox hero 0 0", "state ox fire"}, "error BadArgs\n"},
        {{"arena", "grid 4 3", "phase lunch"}, "error BadArgs\n"},
        {{"arena", "class x"}, "error InvalidCharacter\n"},
    };
    for (const Case& c : cases) {
        const testing::ProgramRun r = runTool(c.steps);
        EXPECT_EQ(r.exitCode, 1) << c.steps.back();
        // Both streams are searched as one text, so the test does not depend on which of them
        // carries the error.
        EXPECT_TRUE(has(r.stdoutText + r.stderrText, c.error)) << c.steps.back() << "\n" << r.stdoutText << r.stderrText;
    }
}

TEST(StrikeStepsTool, TheStrikeBattleRunsTheSameEveryTime) {
    const std::string steps = "@" + std::string(HALVREN_SOURCE_DIR) + "/tests/projects/battle_steps/strike.steps";
    const testing::ProgramRun first = runTool({steps});
    testing::expectWorldToolGolden(first, "strike", 0, "battle_steps");
    EXPECT_EQ(runTool({steps}).stdoutText, first.stdoutText);
}

// A fighter that has acted keeps its reach but has no aim; an enemy's
// turn shows nothing.
TEST(StrikeStepsTool, ReachFollowsThePhaseAndTheActedFlag) {
    const std::vector<std::string> setUp = {"arena", "object elk actor walk_range=1", "object colt weapon class=1 owner=elk",
                                            "grid 3 3", "fighter elk hero 1 1"};
    // A copy, so that the second run starts from the same battle without the acted flag.
    std::vector<std::string> steps = setUp;
    steps.insert(steps.end(), {"phase player", "slot elk done 1", "reach elk"});
    testing::ProgramRun r = runTool(steps);
    // Needed before the checks for absent lines: a run that failed early would print no aim either
    // and would seem to pass.
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    // The last number is what remains of the walk range of 1: the elk's own tile keeps 1.00, and a
    // straight step costs 1 and leaves 0.00.
    for (const char* line : {"reach 1 0 0.00\n", "reach 0 1 0.00\n", "reach 1 1 1.00\n", "reach 2 1 0.00\n", "reach 1 2 0.00\n"})
        EXPECT_TRUE(has(r.stdoutText, line)) << line << r.stdoutText;
    // The text stops before the number, so a line for this corner fails the check whatever its
    // value.
    EXPECT_FALSE(has(r.stdoutText, "reach 0 0 ")) << r.stdoutText;  // a diagonal costs 1.51
    EXPECT_FALSE(has(r.stdoutText, "aim ")) << r.stdoutText;

    steps = setUp;
    // The elk has not acted here, so the phase alone must account for the missing reach.
    steps.insert(steps.end(), {"phase enemy", "reach elk"});
    r = runTool(steps);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_FALSE(has(r.stdoutText, "reach ")) << r.stdoutText;
}

// An enemy's blow on a hero arms the hero's counterattack from its
// counter_attack (100 × 10 beats every draw of 0–999), unless it cannot
// strike back: attack_locked, frozen, nothing in hand, or not the enemy's turn.
TEST(StrikeStepsTool, AnEnemysBlowArmsTheHerosCounterUnlessItCannotStrikeBack) {
    // heroVars is glued to the end of the wolf's object step, so it must begin with a blank when
    // not empty; the steps in more run before the phase is set and the blow falls.
    struct Case {
        const char* name;
        const char* heroVars;
        std::vector<std::string> more;
        const char* phase;
        const char* counter;
    };
    // The first case is the one where the counter is armed; each of the others changes one thing
    // from it. The attacker is noted as 1 in all of them, so the blow is recorded even when no
    // counter follows.
    const Case cases[] = {
        {"armed", "", {"hand wolf colt"}, "enemy", "attacker 1 counter 1 "},
        {"attack_locked", " attack_locked=1", {"hand wolf colt"}, "enemy", "attacker 1 counter 0 "},
        {"frozen", "", {"hand wolf colt", "slot wolf freeze 2"}, "enemy", "attacker 1 counter 0 "},
        {"empty hand", "", {}, "enemy", "attacker 1 counter 0 "},
        {"the player's turn", "", {"hand wolf colt"}, "player", "attacker 1 counter 0 "},
    };
    for (const Case& c : cases) {
        // The wolf joins first and holds slot 0, the bear slot 1, which is the number expected
        // after "attacker". The wolf's hand stays empty unless the case fills it.
        std::vector<std::string> steps = {"arena",
                                          std::string("object wolf actor hp=20 counter_attack=100") + c.heroVars,
                                          "object bear actor hp=30",
                                          "object colt weapon class=1 owner=wolf max_damage=20",
                                          "object claw weapon class=1 owner=bear max_damage=9",
                                          "grid 4 3",
                                          "fighter wolf hero 0 1",
                                          "fighter bear enemy 1 1",
                                          "hand bear claw"};
        steps.insert(steps.end(), c.more.begin(), c.more.end());
        steps.insert(steps.end(), {std::string("phase ") + c.phase, "damage bear claw wolf 5 hit"});
        const testing::ProgramRun r = runTool(steps);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.stdoutText << r.stderrText;
        // The wolf's slot may be printed after earlier steps too; searching from the end finds its
        // state after the blow.
        const std::string after = r.stdoutText.substr(r.stdoutText.rfind("+ slot 0 @wolf "));
        EXPECT_TRUE(has(after, c.counter)) << c.name << "\n" << after;
    }
}

TEST(StrikeStepsTool, BadStrikeStepsAreNamedErrors) {
    struct Case {
        std::vector<std::string> steps;
        const char* error;
    };
    const std::vector<std::string> battle = {"arena", "object elk actor", "object colt weapon class=1", "grid 3 3",
                                             "fighter elk hero 1 1"};
    // Appends a case's steps to a copy of the shared battle, which stays unchanged for the next
    // case.
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = battle;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The first case spells out its own steps because it must have no grid. In the others the
    // battle is sound and only the added step is wrong: an undeclared object, too many or too few
    // values, or a value that is not accepted.
    const Case cases[] = {
        {{"arena", "object elk actor", "reach elk"}, "error NotFound\n"},  // no battle
        {with({"reach ox"}), "error NotFound\n"},
        {with({"reach elk 1"}), "error BadArgs\n"},
        {with({"roll elk colt 1"}), "error BadArgs\n"},
        {with({"roll elk colt 1 1 0 300"}), "error BadArgs\n"},
        {with({"damage elk colt elk 5 maybe"}), "error BadArgs\n"},
        {with({"walk elk 1;1"}), "error BadArgs\n"},
        {with({"face elk 1"}), "error BadArgs\n"},
    };
    for (const Case& c : cases) {
        const testing::ProgramRun r = runTool(c.steps);
        EXPECT_EQ(r.exitCode, 1) << c.steps.back();
        EXPECT_TRUE(has(r.stdoutText + r.stderrText, c.error)) << c.steps.back() << "\n" << r.stdoutText << r.stderrText;
    }
}

}  // namespace
}  // namespace halvren
