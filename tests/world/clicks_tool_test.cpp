// The clicks end to end through the world tool: in a project's yard the
// party walks where it is clicked (its followers from a fixed seed), the
// box's examine menu opens it, its loot is taken, the gate is left by and a
// safe's code is typed; whole outputs compared.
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

// 80 x 60 cells of floor with a wall block in its middle.
std::string yardWalkMap() {
    std::vector<testing::WalkCellSpec> cells;
    for (std::uint32_t y = 0; y < 60; ++y)
        for (std::uint32_t x = 0; x < 80; ++x) cells.push_back({static_cast<std::uint8_t>(x >= 40 && x < 44 && y >= 20 && y < 30 ? 0 : 1), 0});
    return testing::walkMapBytes(80, 60, cells);
}

std::vector<std::array<float, 3>> square(float x, float y, float side) {
    return {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
}

TEST(ClicksTool, ThePartyWalksExaminesLootsLeavesAndTypesASafeCode) {
    testing::TempDir dir;
    dir.write("yard/walk.wm", yardWalkMap());
    dir.write("yard/areas.ar", testing::areasText({{"box", square(200, 100, 40), true, {220, 150}},
                                                   {"gate", square(500, 50, 50), true, {525, 110}},
                                                   {"safe", square(100, 300, 40), true, {120, 350}}}));
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/clicks";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const std::vector<std::string> steps = {
        "start yard nato", "geometry " + dir.file("yard"), "place nato 100 100", "place sara 60 100",
        "place tom 60 140", "object chest area areaname=box action=7 cnt_itm=2 itm_1=coin,ruby",
        "object coin item kind=1 owner= place=0", "object ruby item kind=1 owner= place=0", "seed 7", "play",
        // the party follows the hero; a click into the wall walks to the floor beside it
        "click 300 200", "click 330 200",
        // the box: a right click examines it on arrival, its row (the popup at 102, 144 + 52) opens it,
        // take all empties it
        "rclick 215 120", "place nato 220 150", "tick", "screen 150 205", "screen 280 210",
        // the loot screen opened by hand, beside the hero: its check box, then take the selected
        "loot chest nato", "screen 292 170", "screen 280 240",
        // the gate: a left click takes it on arrival
        "click 520 70", "place nato 525 110", "tick",
        // the safe's keypad: 1 2 3 4 5 6 7 0
        "safeopen safe", "safe 280 145", "safe 322 145", "safe 364 145", "safe 280 187", "safe 322 187",
        "safe 364 187", "safe 280 229", "safe 322 271", "dump"};
    std::vector<std::string> args = {"--project", project, "--info"};
    args.insert(args.end(), steps.begin(), steps.end());
    const auto run = testing::runProgram(testing::worldToolPath(), args, options);
    testing::expectWorldToolGolden(run, "yard", 0, "clicks");
}

// A safe holding items whose action opens by itself: the typed code arms
// its opening, which the dump shows once, quoted code and all.
TEST(ClicksTool, ASafesCodeArmsItsOpeningShownOnce) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/clicks";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(
        testing::worldToolPath(),
        {"--project", project, "start yard nato", "object vault area action=7 cnt_itm=1 itm_1=coin", "play",
         "safeopen vault", "safe 280 145", "safe 322 145", "safe 364 145", "safe 280 187", "safe 322 187",
         "safe 364 187", "safe 280 229", "safe 322 271"},
        options);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    const std::string& out = run.stdoutText;
    EXPECT_NE(out.find("+ safe_code \"1234567\"\n"), std::string::npos) << out;
    std::size_t openings = 0;
    for (std::size_t at = out.find("+ box_opening "); at != std::string::npos; at = out.find("+ box_opening ", at + 1)) ++openings;
    EXPECT_EQ(openings, 1u) << out;
    EXPECT_NE(out.find("+ box_opening @vault @nato "), std::string::npos) << out;
}

}  // namespace
}  // namespace halvren
