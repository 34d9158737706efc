// The world tool's morph step and the effect lines of its dump.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/kdt_writer.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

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

// The numbers of a dump line after its first `skip` words.
std::vector<float> numbersOf(const std::string& out, const std::string& start, std::size_t skip) {
    const std::size_t at = out.find(start);
    if (at == std::string::npos) return {};
    std::istringstream line(out.substr(at, out.find('\n', at) - at));
    std::string word;
    for (std::size_t i = 0; i < skip && line >> word; ++i) {
    }
    std::vector<float> values;
    while (line >> word) values.push_back(std::stof(word));
    return values;
}

// A blood burst of three particles worked out draw by draw. With the
// generator at 3 (x = x * 214013 + 2531011, a draw (x >> 16) & 0x7FFF) the
// draws are r1 r2 r3 = 48 7196 9294, 9091 7031 23577, 17702 23503 27217,
// then 12168 for the sound.
// The wolf at (10, 20, 0) is struck from (10, 120, 0): d = (0, 1, 0), the
// origin (10, 25, 0), the fan centred on t = atan2(95, 0) = pi/2; fan 1.2 pi.
//   particle 0: phi = 0.48 fan + t - 0.6 pi = 1.4953981, F = 1 + 0.94 × 0.2 = 1.188,
//               v = (0.0894882, 1.1846248), vz = (4 + 0.96 × 2) × F = 7.03296
//   particle 1: phi = 0.91 fan + t - 0.6 pi = 3.1164600, F = 1 + 0.77 × 0.2 = 1.154,
//               v = (-1.1536356, 0.0290001), vz = (4 + 0.31 × 2) × F = 5.33148
//   particle 2: phi = 0.02 fan + t - 0.6 pi = -0.2387611, F = 1 + 0.17 × 0.2 = 1.034,
//               v = (1.0046672, -0.2445400), vz = (4 + 0.03 × 2) × F = 4.19804
// The sound: 12168 mod 3 = 0, the first of "blood1 blood2 blood3".
TEST(EffectsTool, AWorkedBloodBurst) {
    testing::TempDir game;
    testing::writeVardunFolder(game.path());
    game.write("adjust.kdt", testing::buildTuningFile({"int blood_particle_count = 3;\n"}));
    const testing::ProgramRun r = testing::runProgram(
        testing::worldToolPath(), {"--game", game.path(), "arena", "seed 3", "object wolf actor x=10.0 y=20.0",
                                   "object nato actor x=10.0 y=120.0", "blood wolf nato"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    EXPECT_TRUE(has(r.stdoutText, "+ burst 0 10 25 0 count 3 fading 0 step 1\n")) << r.stdoutText;
    const float expected[3][3] = {{0.0894882f, 1.1846248f, 7.03296f},
                                  {-1.1536356f, 0.0290001f, 5.33148f},
                                  {1.0046672f, -0.2445400f, 4.19804f}};
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        // VX VY VZ HEIGHT SIZE AGE
        const std::vector<float> p = numbersOf(r.stdoutText, "+ particle 0 " + std::to_string(j) + " ", 4);
        ASSERT_EQ(p.size(), 6u) << r.stdoutText;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], expected[j][k], 2e-5f);
        EXPECT_FLOAT_EQ(p[3], 51.0f);  // blood_start_level
        EXPECT_FLOAT_EQ(p[4], 70.0f);  // blood_particle_size
        EXPECT_FLOAT_EQ(p[5], 0.0f);
    }
    EXPECT_TRUE(has(r.stdoutText, "+ sound_request \"blood1\" ")) << r.stdoutText;
    // The red light 300 × 0.15 above the wolf, 600 × 0.15 wide, for 10 ticks.
    EXPECT_TRUE(has(r.stdoutText, "+ light_flashes 10 20 45 90 ticks 10 rgb 1 0.2 0.2 level 1\n")) << r.stdoutText;
}

TEST(EffectsTool, AnExplosionAndAFlareThroughTheDriver) {
    const testing::ProgramRun r = runTool({"arena", "object camp level actor_scale=0.5", "object brute actor x=4.0",
                                           "object nato actor x=40.0", "explode 1 2 3", "flare brute nato", "tick 1"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    for (const char* line : {"+ effect \"explosion1\" \"\" 1 2 3 scale 1500 speed 0.5 frame 0 alpha 1 rgb 1 1 1 delay 1 "
                             "fade 0 frames 20 out 0\n",
                             "+ effect \"explosion1\" \"\" 1 2 3 scale 1500 speed 0.5 frame 0 alpha 1 rgb 1 1 1 delay 0 "
                             "fade 0 frames 20 out 0\n"})
        EXPECT_TRUE(has(r.stdoutText, line)) << line << r.stdoutText;
    EXPECT_NE(r.stdoutText.find("fading 1 step 3\n"), std::string::npos) << r.stdoutText;
}

}  // namespace
}  // namespace halvren
