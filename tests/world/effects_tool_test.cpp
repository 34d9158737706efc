// The world tool's morph step and the effect lines of its dump.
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

TEST(EffectsTool, AMorphStartsAndAgesWithTheWorldTick) {
    const testing::ProgramRun r = runTool({"arena", "seed 3", "object camp level actor_scale=0.5", "object brute actor",
                                           "morph brute tiger tiger_mesh roar", "tick 2"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    for (const char* line : {"+ morph_state @brute \"tiger_mesh\" \"roar\" delay 30 life 30 level 50 growth 0.6\n",
                             "+ brute archetype \"tiger\" \"tiger_mesh\" \"roar\" keep_hp 0 set 0\n",
                             "+ brute morph_pending 50\n",
                             "+ morph_state @brute \"tiger_mesh\" \"roar\" delay 28 life 30 level 50 growth 0.65999997\n"})
        EXPECT_TRUE(has(r.stdoutText, line)) << line << r.stdoutText;
}

TEST(EffectsTool, BadMorphStepsAreNamedErrors) {
    const struct {
        std::vector<std::string> steps;
        const char* error;
    } cases[] = {
        {{"arena", "object brute actor", "morph brute"}, "error BadArgs\n"},
        {{"arena", "morph ghost tiger"}, "error NotFound\n"},
    };
    for (const auto& c : cases) {
        const testing::ProgramRun r = runTool(c.steps);
        EXPECT_EQ(r.exitCode, 1) << c.steps.back();
        EXPECT_TRUE(r.stdoutText.ends_with(c.error)) << c.steps.back() << "\n" << r.stdoutText;
    }
}

}  // namespace
}  // namespace halvren
