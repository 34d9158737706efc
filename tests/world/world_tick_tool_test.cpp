// The world tool's scenario steps: an empty World filled step by step, then ticked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// Runs the world tool against the sample game and judges it by its exit code and printed text. One
// runner puts the game option in front of each test's scenario steps; long scenarios come from
// step files and are compared with stored goldens, short ones are searched for single lines. Step
// order matters: objects need the World that an earlier step made, and later steps need the
// objects they name.
bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// Each step is one argument with its spaces inside, such as "place scout 20 12". The exit code is
// left to the caller, since some tests expect a failure.
testing::ProgramRun runTool(const std::vector<std::string>& steps) {
    std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME};
    args.insert(args.end(), steps.begin(), steps.end());
    return testing::runProgram(testing::worldToolPath(), args);
}

TEST(WorldTickTool, TheArenaScenarioTicksTheSameEveryRun) {
    const std::string steps = "@" + std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world_tick/arena.steps";
    const testing::ProgramRun first = runTool({steps});
    testing::expectWorldToolGolden(first, "arena", 0, "world_tick");
    // The golden pins the first run to the stored text; this second run of the same steps shows
    // that nothing varies from one process to the next.
    const testing::ProgramRun second = runTool({steps});
    EXPECT_EQ(first.stdoutText, second.stdoutText);
}

// Order steps queue an actor's orders, payloads in order; the ticks run them.
TEST(WorldTickTool, AnArenaActorGivenOrders) {
    const std::string steps = "@" + std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world_tick/orders.steps";
    testing::expectWorldToolGolden(runTool({steps}), "orders", 0, "world_tick");
}

// A place step stands the actor on the floor height of the walk cell under the point.
TEST(WorldTickTool, PlaceStandsAnActorOnTheWalkFloorOfTheGeometry) {
    testing::TempDir dir;
    std::vector<testing::WalkCellSpec> cells(4 * 4, {1, 0});
    // Index 6 is column 2 of row 1, with rows stored one after another. The point (4, 4) lies in a
    // different cell, so the second placement must bring z back to 0.
    cells[1 * 4 + 2].value = 30;  // the cell of background point (20, 12)
    dir.write("level/walk.wm", testing::walkMapBytes(4, 4, cells));
    const testing::ProgramRun r =
        runTool({"arena", "geometry " + dir.file("level"), "object scout actor", "place scout 20 12", "place scout 4 4"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    // The search for z 0 starts at this match, so a z 0 printed before the first placement cannot
    // pass for the second one.
    const std::size_t first = r.stdoutText.find("+ scout var z 30\n");
    EXPECT_NE(first, std::string::npos) << r.stdoutText;
    EXPECT_TRUE(has(r.stdoutText.substr(first), "+ scout var z 0\n")) << r.stdoutText;
    EXPECT_TRUE(has(r.stdoutText, "+ scout idle 1\n")) << r.stdoutText;
}

TEST(WorldTickTool, ObjectVariablesTakeTheKindTheirTextReadsAs) {
    const testing::ProgramRun r = runTool({"arena", "object camp level", "object chest area lock=3 weight=2.5 owner=nato neg=-4"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    // Only text is quoted in the output, which tells nato apart from the numbers 3, 2.5 and -4.
    // The closing newline keeps "lock 3" from matching "lock 30".
    for (const char* line : {"+ object chest area\n", "+ chest var lock 3\n", "+ chest var weight 2.5\n",
                             "+ chest var owner \"nato\"\n", "+ chest var neg -4\n", "+ level_object @camp\n"})
        EXPECT_TRUE(has(r.stdoutText, line)) << line << r.stdoutText;
}

// The roles step's grants show in the dump, one line per object with roles:
// a party hero is a Hero, and an Enemy too on the enemies' side; an enemy
// fighter is an Enemy; a hero-side fighter out of the party a Hero.
TEST(WorldTickTool, TheRolesStepShowsTheRoleMatrix) {
    const testing::ProgramRun r = runTool({"arena", "object camp level", "object nato actor hp=10",
                                           "object rex actor hp=10", "object wolf actor hp=10", "object dog actor hp=10",
                                           "object stone actor hp=10", "party nato rex", "grid 4 4",
                                           "fighter rex enemy 1 0", "fighter wolf enemy 3 3", "fighter dog hero 2 2",
                                           "roles"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    const std::string& out = r.stdoutText;
    // The newline right after the last role makes an extra role fail the match: nato as "Hero
    // Enemy" would not pass.
    for (const char* line : {"+ nato roles Hero\n", "+ rex roles Hero Enemy\n", "+ wolf roles Enemy\n", "+ dog roles Hero\n"})
        EXPECT_TRUE(has(out, line)) << line << out;
    // stone is in neither the party nor a fighter step, so it must get no roles line at all, not
    // an empty one.
    EXPECT_FALSE(has(out, "stone roles")) << out;
}

TEST(WorldTickTool, BadScenarioStepsAreNamedErrors) {
    testing::TempDir dir;
    // The file's second line names the file itself, so reading it must end in an error instead of
    // going round forever.
    dir.write("loop.steps", "arena\n@" + dir.file("loop.steps") + "\n");
    struct Case {
        std::vector<std::string> steps;
        const char* error;
    };
    // The last step of each case is the one that fails; those before it only set the stage.
    // Unknown names give NotFound, text where a number belongs gives InvalidCharacter, and missing
    // words, unknown kinds or a reused name give BadArgs. Stance 300 reads as a number but is
    // still refused, hence BadArgs.
    const Case cases[] = {
        {{"object x actor"}, "error NotFound\n"},  // no World yet
        {{"arena", "object x"}, "error BadArgs\n"},
        {{"arena", "object x dragon"}, "error BadArgs\n"},
        {{"arena", "object x actor novalue"}, "error BadArgs\n"},
        {{"arena", "object x actor", "object x item"}, "error BadArgs\n"},
        {{"arena", "place ghost 1 2"}, "error NotFound\n"},
        {{"arena", "object x actor", "place x 1"}, "error BadArgs\n"},
        {{"arena", "hero ghost"}, "error NotFound\n"},
        {{"arena", "party ghost"}, "error NotFound\n"},
        {{"seed seven"}, "error InvalidCharacter\n"},
        {{"arena", "object x actor", "order x fly"}, "error BadArgs\n"},
        {{"arena", "object x actor", "order x wait"}, "error BadArgs\n"},
        {{"arena", "object x actor", "order x stance 300"}, "error BadArgs\n"},
        {{"arena", "object x actor", "order x walk 1 y"}, "error InvalidCharacter\n"},
        {{"arena", "order ghost wait 1"}, "error NotFound\n"},
        {{"arena", "object x actor", "speed x"}, "error BadArgs\n"},
        {{"@" + dir.file("loop.steps")}, "error BadArgs\n"},
    };
    for (const Case& c : cases) {
        const testing::ProgramRun r = runTool(c.steps);
        EXPECT_EQ(r.exitCode, 1) << c.steps.back();
        // Only the end is compared, because earlier steps may print before the error.
        EXPECT_TRUE(r.stdoutText.ends_with(c.error)) << c.steps.back() << "\n" << r.stdoutText;
    }
}

}  // namespace
}  // namespace halvren
