// A scene's weapon effect through the world tool: the rows' flash steps
// leave their records in the World.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

TEST(WeaponFxTool, ASceneFiresThePistolAndShotgunFlashes) {
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/weapon_fx";
    const testing::ProgramRun run = testing::runProgram(
        testing::worldToolPath(), {"--project", project, "start sample", "scriptlet fire_weapon", "tick 1"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    const std::string& out = run.stdoutText;
    const std::size_t tick = out.find("\ntick 1\n");
    ASSERT_NE(tick, std::string::npos) << out;
    const std::string after = out.substr(tick);
    // Effect 49 and effect 1023 each: the light ahead of the gunner at
    // (100, 50, 0) with actor scale 0.15 in the tunable colour
    // shot_light_color (255, 128, 64), and the smoke billboard at the muzzle
    // (scale 200, white; frames 20 stays, the world tool has no model source
    // to count them), a tick into its delay of 5. Each row attaches the
    // "chaingun" clip at its own link point, 5 ticks less the one gone. The
    // actor nobody has fires nothing.
    const std::string twice[] = {
        "+ light_flashes 130 50 60.000004 350 ticks 2 rgb 1 0.5019608 0.2509804 level 1\n",
        "+ effect \"smoke2\" \"\" 133 48.5 79.5 scale 200 speed 1 frame 0 alpha 1 rgb 1 1 1 delay 4 fade 0 frames 20 out 0\n",
    };
    const std::string once[] = {
        "+ attachment @gunner \"chaingun\" \"chaingun\" \"one_hand\" offset -30 -40 50 scale 0.5 life 4 delay 0\n",
        "+ attachment @gunner \"chaingun\" \"chaingun\" \"two_hands\" offset 140 17 -20 scale 0.5 life 4 delay 0\n",
    };
    for (const std::string& line : once) {
        const std::size_t first = after.find(line);
        ASSERT_NE(first, std::string::npos) << line << after;
        EXPECT_EQ(after.find(line, first + line.size()), std::string::npos) << line << after;
    }
    for (const std::string& line : twice) {
        const std::size_t first = after.find(line);
        ASSERT_NE(first, std::string::npos) << line << after;
        const std::size_t second = after.find(line, first + line.size());
        EXPECT_NE(second, std::string::npos) << line << after;
        EXPECT_EQ(after.find(line, second + line.size()), std::string::npos) << line << after;
    }
}

}  // namespace
}  // namespace halvren
