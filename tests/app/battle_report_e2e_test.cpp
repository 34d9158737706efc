// A won battle through the program's own input: the sample project's party
// walks from the hall into the cellar, the console's "win" ends the battle,
// the report opens 241 ticks later and the way back to the hall waits until
// the input script's R closes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/golden_frame.h"
#include "support/isolated_run.h"
#include "support/png_reference.h"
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

// The report's Close strip, rows 399 to 424 and columns 23 to 616 of a 640 × 480 shot.
std::string closeStrip(const std::string& path) {
    const auto png = testing::decodePngWithReference(path);
    if (!png || png->width != 640 || png->height != 480) return {};
    std::string strip;
    for (std::uint32_t y = 399; y <= 424; ++y) strip += png->rgba.substr((y * 640 + 23) * 4, (616 - 23 + 1) * 4);
    return strip;
}

// Leaving a battle ends its report, also when the console loads another
// battle over the won one: an open report does not stay over the new fight,
// and one closed there does not keep the next won report from opening.
TEST(BattleReportEndToEnd, ABattleLoadedOverAWonOneHasItsOwnReport) {
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const std::string script =
        "x win; w 300; s first.png; x level cellar; w 5; s over.png; "
        "x win; w 300; R; w 2; x level cellar; w 5; x win; w 300; s second.png; q";
    const testing::ProgramRun run =
        isolated.run({sampleProject(), "--start", "battle:cellar", "--mute", "--input", script});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const std::string first = closeStrip(work.file("first.png"));
    ASSERT_FALSE(first.empty());
    EXPECT_NE(closeStrip(work.file("over.png")), first);
    EXPECT_EQ(closeStrip(work.file("second.png")), first);
}

}  // namespace
}  // namespace halvren
