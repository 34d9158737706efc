// The level-up prompt through the program: in the sample project's hall the
// console gives Mira and Bran a level each; the run loop opens Mira's sheet,
// which holds every other click until its Accept, then Bran's, and once both
// are gone the door takes the party down into the cellar. A --shot run opens
// the sheet before its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/fs.h"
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

testing::ProgramRun play(const testing::TempDir& work, std::vector<std::string> args) {
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    args.insert(args.begin(), {sampleProject(), "--start", "location:hall@entrance", "--mute"});
    return isolated.run(args);
}

// The arrival scene over, both heroes a level up. Under Mira's sheet the
// door is clicked and her HP row's plus twice, then Accept; Bran's sheet
// follows, his plus once, then Accept; the console reads both max_hp.
const std::string kTwoLevels =
    "W; w 1; x levelup mira; x levelup bran; w 40; c 435,170; w 10; c 445,193; c 445,193; w 2; s first.png; "
    "c 340,400; w 70; c 445,193; c 340,400; w 40; x get mira max_hp; x get bran max_hp; ";

TEST(LevelUpEndToEnd, EachHerosSheetInTurnHoldsTheClicksUntilItsAccept) {
    testing::TempDir work;
    // Mira's two points went to her and Bran's one to him; the door click
    // under the sheet did not walk the party out of the hall.
    const testing::ProgramRun held = play(work, {"--input", kTwoLevels + "w 300; q"});
    ASSERT_EQ(held.exitCode, 0) << held.stderrText;
    EXPECT_NE(held.stderrText.find("console: mira.max_hp = 42\n"), std::string::npos) << held.stderrText;
    EXPECT_NE(held.stderrText.find("console: bran.max_hp = 37\n"), std::string::npos) << held.stderrText;
    EXPECT_EQ(held.stderrText.find("info: level -> cellar"), std::string::npos) << held.stderrText;
    EXPECT_TRUE(testing::matchesGolden(work.file("first.png"), "hud", "level_up_sheet"));

    // Once both sheets are gone the clicks go through again.
    const testing::ProgramRun walked = play(work, {"--input", kTwoLevels + "c 435,170; w 550; q"});
    ASSERT_EQ(walked.exitCode, 0) << walked.stderrText;
    EXPECT_NE(walked.stderrText.find("info: level -> cellar"), std::string::npos) << walked.stderrText;
}

TEST(LevelUpEndToEnd, AShotOpensTheSheetBeforeItsPicture) {
    testing::TempDir work;
    const testing::ProgramRun shot = play(
        work, {"--time", "6000", "--console", "levelup mira", "--console", "close", "--shot", work.file("sheet.png")});
    ASSERT_EQ(shot.exitCode, 0) << shot.stderrText;
    const testing::ProgramRun plain = play(work, {"--time", "6000", "--shot", work.file("plain.png")});
    ASSERT_EQ(plain.exitCode, 0) << plain.stderrText;
    EXPECT_FALSE(*fs::readFile(work.file("sheet.png")) == *fs::readFile(work.file("plain.png")));
    EXPECT_TRUE(testing::matchesGolden(work.file("sheet.png"), "hud", "level_up_shot"));
}

}  // namespace
}  // namespace halvren
