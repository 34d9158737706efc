// A won battle through the program's own input: the sample project's party
// walks from the hall into the cellar, the console's "win" ends the battle,
// the report opens 241 ticks later and the way back to the hall waits until
// the input script's R closes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/golden_frame.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

std::string sampleProject() {
    return std::filesystem::path(HALVREN_BINARY).parent_path().string() + "/sample-project";
}

// The demo's road into the cellar, the battle won at once.
const std::string kIntoTheWonCellar = "W; w 1; c 223,115; w 150; c 435,170; w 550; x win; w 400; ";

testing::ProgramRun play(const testing::TempDir& work, const std::string& script) {
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    return isolated.run({sampleProject(), "--start", "location:hall@entrance", "--mute", "--input", script});
}

TEST(BattleReportEndToEnd, TheWayBackWaitsUntilTheReportIsClosed) {
    testing::TempDir work;
    const testing::ProgramRun held = play(work, kIntoTheWonCellar + "s report.png; w 100; q");
    ASSERT_EQ(held.exitCode, 0) << held.stderrText;
    EXPECT_NE(held.stderrText.find("info: level -> cellar"), std::string::npos) << held.stderrText;
    EXPECT_EQ(held.stderrText.find("info: level -> hall"), std::string::npos) << held.stderrText;
    EXPECT_TRUE(testing::matchesGolden(work.file("report.png"), "hud", "won_cellar_report"));

    const testing::ProgramRun closed = play(work, kIntoTheWonCellar + "R; w 5; q");
    ASSERT_EQ(closed.exitCode, 0) << closed.stderrText;
    EXPECT_NE(closed.stderrText.find("info: level -> hall"), std::string::npos) << closed.stderrText;
}

}  // namespace
}  // namespace halvren
