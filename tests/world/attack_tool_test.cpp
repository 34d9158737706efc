// Attacks through world_tool: started with "attack" and played by the
// world ticks to their aftermath, or carried out at once with "perform";
// the outputs compared whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/world_tool_run.h"

namespace halvren {
namespace {

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

testing::ProgramRun runTool(const std::vector<std::string>& steps) {
    std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME};
    args.insert(args.end(), steps.begin(), steps.end());
    return testing::runProgram(testing::worldToolPath(), args);
}

std::string stepFile(const char* name) {
    return "@" + std::string(HALVREN_SOURCE_DIR) + "/tests/projects/attack_steps/" + name + ".steps";
}

TEST(AttackTool, AHerosShotPlaysFromItsStartToItsAftermath) {
    const testing::ProgramRun first = runTool({stepFile("hero")});
    testing::expectWorldToolGolden(first, "hero", 0, "attack_steps");
    EXPECT_TRUE(has(first.stdoutText, "turn 1: wolf hits bear with colt (100%, chance ")) << first.stdoutText;
    EXPECT_TRUE(has(first.stdoutText, "+ action aftermath")) << first.stdoutText;
    EXPECT_EQ(runTool({stepFile("hero")}).stdoutText, first.stdoutText);
}

TEST(AttackTool, TheEnemiesStrikeAndLiftAHero) {
    const testing::ProgramRun first = runTool({stepFile("monsters")});
    testing::expectWorldToolGolden(first, "monsters", 0, "attack_steps");
    for (const char* line : {"turn 2: ogre hits wolf with club (100%, chance ", "turn 2: hornet hits wolf with sting",
                             "counter no\n", "roll after damage "})
        EXPECT_TRUE(has(first.stdoutText, line)) << line << "\n" << first.stdoutText;
}

TEST(AttackTool, BadAttackStepsAreNamedErrors) {
    struct Case {
        std::vector<std::string> steps;
        const char* error;
    };
    const std::vector<std::string> battle = {"arena", "object elk actor", "object colt weapon class=1", "grid 3 3",
                                             "fighter elk hero 1 1"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = battle;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {{"arena", "object elk actor", "counter"}, "error NotFound\n"},  // no battle
        {with({"attack ox colt 1 1"}), "error NotFound\n"},
        {with({"attack elk colt 1"}), "error BadArgs\n"},
        {with({"attack elk colt 1 1 0"}), "error BadArgs\n"},
        {with({"perform elk colt 1 1"}), "error BadArgs\n"},
        {with({"perform elk colt 1 1 0 300"}), "error BadArgs\n"},
        {with({"perform elk colt 1 1 0 100 5 50 maybe"}), "error BadArgs\n"},
        {with({"recharge colt"}), "error BadArgs\n"},
        {with({"counter now"}), "error BadArgs\n"},
    };
    for (const Case& c : cases) {
        const testing::ProgramRun r = runTool(c.steps);
        EXPECT_EQ(r.exitCode, 1) << c.steps.back();
        EXPECT_TRUE(has(r.stdoutText + r.stderrText, c.error)) << c.steps.back() << "\n" << r.stdoutText << r.stderrText;
    }
}

}  // namespace
}  // namespace halvren
