// The action popup's rows and layout and the loot screen's rows as world_tool
// prints them from the program's own lists, and golden frames of both panels
// drawn by the frame step: the popup with a pressed row, the loot screen with
// a checked row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs.h"
#include "support/golden_frame.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

class ItemPopups : public ::testing::Test {
protected:
    testing::ProgramRun tool(std::vector<std::string> steps) {
        std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME, "start sample"};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args, isolated.options);
    }
    static bool has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }
    testing::IsolatedRun isolated;
    testing::TempDir dir;
};

// The objects of the cases: a carried key and pistol to use, a chest with two
// actions, coins, bullets (ammunition of 10) and a carried knife in its slots.
const std::vector<std::string> kObjects = {
    "object vera actor", "object key item owner=vera icon=rat", "object knife item owner=vera",
    "object spent item kind=10 count=0 owner=vera", "object coin item icon=rat", "object gem item",
    "object bullets item kind=10 count=10", "object chest actor action=7 action1=3 use_item_0=key use_item_1=spent "
    "use_item_2=nobody itm_1=coin,,gem itm_2=bullets,knife itm_3=knife",
};

TEST_F(ItemPopups, RowsLabelsAndTheLayoutOfThePopup) {
    std::vector<std::string> steps = kObjects;
    steps.insert(steps.end(), {"object bare actor", "popup chest", "popup bare"});
    const testing::ProgramRun run = tool(steps);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    // Two actions by their names (no UI text for 7 and 3), the carried key (the
    // spent ammunition and a name with no object are not offered), then Cancel;
    // without a hero's box the popup stands left of 320: x 102.
    for (const char* line : {"row 0 Explore\n", "row 1 Take\n", "row 2 Use key\n", "row 3 Cancel\nlayout 102 114 52\n",
                             "row 0 Ok\nlayout 102 159 52\n"})
        EXPECT_TRUE(has(run.stdoutText, line)) << line << run.stdoutText;
    EXPECT_FALSE(has(run.stdoutText, "row 4")) << run.stdoutText;
}

TEST_F(ItemPopups, TheLootRowsListUnownedObjectsWithTheirTotals) {
    std::vector<std::string> steps = kObjects;
    steps.push_back("container chest");
    const testing::ProgramRun run = tool(steps);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    // itm_1: coin and gem (the empty piece skipped); itm_2: the bullets' 10 (the
    // carried knife is not in the chest); itm_3 only the knife: no row.
    EXPECT_TRUE(has(run.stdoutText, "loot 1 2 coin\nloot 2 10 bullets\n")) << run.stdoutText;
    EXPECT_FALSE(has(run.stdoutText, "loot 3")) << run.stdoutText;
}

TEST_F(ItemPopups, GoldenFramesOfThePopupWithAPressedRowAndTheLootWithACheckedRow) {
    struct Case {
        std::vector<std::string> steps;
        std::string name;
    };
    // The popup of four rows: y 114, the rows from 166; the second row (198 to 226) pressed and hovered.
    const Case cases[] = {
        {{"examine chest vera", "press 160 210", "pointer 160 205"}, "popup_pressed_row"},
        {{"loot chest vera", "lootmark 2", "pointer 600 20"}, "loot_checked_row"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> steps = {"view", "camera 1"};
        steps.insert(steps.end(), kObjects.begin(), kObjects.end());
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        const std::string png = dir.file(c.name + ".png");
        steps.push_back("frame " + png);
        const testing::ProgramRun run = tool(steps);
        ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
        EXPECT_TRUE(testing::matchesUiGolden(png, c.name)) << c.name;
    }
}

// The loot screen's buttons from y 243 at x 380: a press on "Take All" with
// the pointer moved on to "Cancel" shows no pressed button, the same frame
// as no press at all; with the pointer still on it the button shows pressed.
TEST_F(ItemPopups, APressedLootButtonShowsOnlyUnderThePointer) {
    const auto frame = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> steps = {"view", "camera 1"};
        steps.insert(steps.end(), kObjects.begin(), kObjects.end());
        steps.push_back("loot chest vera");
        steps.insert(steps.end(), more.begin(), more.end());
        steps.push_back("frame " + dir.file(name));
        const testing::ProgramRun run = tool(steps);
        EXPECT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
        return *fs::readFile(dir.file(name));
    };
    const std::string movedOff = frame("moved.png", {"press 460 255", "pointer 460 315"});
    const std::string unpressed = frame("plain.png", {"pointer 460 315"});
    EXPECT_TRUE(movedOff == unpressed);
    const std::string held = frame("held.png", {"press 460 255", "pointer 460 255"});
    const std::string hovered = frame("hovered.png", {"pointer 460 255"});
    EXPECT_FALSE(held == hovered);
}

}  // namespace
}  // namespace halvren
