// Golden frames of the play view made by the world tool's frame step, the
// program's own frame path: a battle with the hud layer (health bars, state
// words in the sample game's block font, the battle panel line), a hero's bar and a notice at factor 2, the letterbox
// with a fade of 0.5, a notice line, and the battle's "Out of range" popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden_frame.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

class PlayViewGoldens : public ::testing::Test {
protected:
    // The sample level's play view after the steps, written by "frame".
    void frameAfter(std::vector<std::string> steps, const std::string& name, std::string factor = {}) {
        std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME, "start sample", "view", "camera 1"};
        args.insert(args.end(), steps.begin(), steps.end());
        const std::string png = dir.file(name + ".png");
        args.push_back("frame " + png + (factor.empty() ? "" : " " + factor));
        const testing::ProgramRun run = testing::runProgram(testing::worldToolPath(), args, isolated.options);
        ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
        EXPECT_TRUE(testing::matchesUiGolden(png, name));
    }
    testing::IsolatedRun isolated;
    testing::TempDir dir;
};

TEST_F(PlayViewGoldens, ABattleWithTheHudLayer) {
    frameAfter({"grid 8 6 cell 6000 6000 origin -24000 -18000", "object ann actor hp=30 max_hp=40 level=3 walk_range=5",
                "object rat actor hp=-3 max_hp=10", "object bat actor hp=5 max_hp=0", "fighter ann hero 1 1",
                "fighter rat enemy 4 2", "fighter bat enemy 2 4", "slot rat gas 2", "slot rat bitten 1",
                "slot bat sleep 1", "slot bat soak 1", "slot bat rage 2", "phase player", "turn 3",
                "select ann", "pointer 600 300"},
               "play_battle_hud");
}

// The battle's popup list drawn over the fighters after the World's texts:
// medicine given to a hero far away says "Out of range" over the user, five
// ticks on, when it has faded in.
TEST_F(PlayViewGoldens, TheBattlesOutOfRangePopup) {
    frameAfter({"grid 8 6 cell 6000 6000 origin -24000 -18000", "object ann actor hp=10 max_hp=40",
                "object bo actor hp=5 max_hp=40", "object rat actor hp=5 max_hp=10", "fighter ann hero 1 1",
                "fighter bo hero 6 4", "fighter rat enemy 4 2", "object salve item kind=20 count=2 owner=ann",
                "phase player", "select ann", "medicine salve 6 4", "tick", "tick", "tick", "tick", "tick",
                "pointer 600 300"},
               "play_battle_out_of_range");
}

TEST_F(PlayViewGoldens, TheBattleHudAndANoticeAtFactorTwo) {
    frameAfter({"grid 8 6 cell 6000 6000 origin -24000 -18000", "object ann actor hp=10 max_hp=40",
                "fighter ann hero 1 1", "phase player", "select ann", "show notice Saved", "pointer 600 300"},
               "play_factor2", "2");
}

TEST_F(PlayViewGoldens, TheLetterboxUnderAHalfFade) {
    frameAfter({"show letterbox 40", "show fade 0.5", "pointer 600 300"}, "play_letterbox_fade");
}

TEST_F(PlayViewGoldens, TheNoticeLine) {
    frameAfter({"show notice Game saved for now", "pointer 600 300"}, "play_notice");
}

}  // namespace
}  // namespace halvren
