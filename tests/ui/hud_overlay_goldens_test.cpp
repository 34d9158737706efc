// Golden frames of the play view's dialogue box, banners, caption, hover
// box, hero marker and battle report, made by the world tool's frame step,
// the program's own frame path: the dialogue comes from a scriptlet's
// DIALOG_INIT and DIALOG_DISPLAY, the caption from SIGNATURE_ON, the banner
// from the battle's phase changes and the world's ticks, the report from a
// won battle's ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs.h"
#include "support/golden_frame.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/sample_archives.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// A speech of two pages in the box, spoken by an actor with a portrait.
const char* const kTalk =
    "DIALOG talk\nTom:\n  Halt who goes there Stranger Speak up now or turn back before the gate closes for the "
    "night and the watch comes down the hill with their lanterns and their dogs\n";
const char* const kTalkRun = "DIALOG_INIT(0, \"talk\")\r\nDIALOG_DISPLAY(0)\r\nWAIT(300)\r\n";

class HudOverlayGoldens : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("talk.dlg", kTalk);
        dir.write("talk.scr", kTalkRun);
        dir.write("cap.scr", "SIGNATURE_ON(1)\r\nWAIT(600)\r\n");
        dir.write("far.scr", "SIGNATURE_ON(7)\r\nWAIT(600)\r\n");
    }
    testing::ProgramRun run(const std::string& game, std::vector<std::string> steps) {
        std::vector<std::string> args = {"--game", game, "ui", "start sample", "view", "camera 1"};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args, isolated.options);
    }
    // The frame after the steps, against tests/golden/hud/<name>.png.
    void frameAfter(std::vector<std::string> steps, const std::string& name,
                    const std::string& game = HALVREN_SAMPLE_GAME) {
        steps.push_back("pointer 600 300");
        steps.push_back("frame " + dir.file(name + ".png"));
        const testing::ProgramRun ran = run(game, steps);
        ASSERT_EQ(ran.exitCode, 0) << ran.stdoutText << ran.stderrText;
        EXPECT_TRUE(testing::matchesGolden(dir.file(name + ".png"), "hud", name));
    }
    std::vector<std::string> dialogue() const {
        return {"object tom actor portrait=rat classic_id=1", "dialog talk " + dir.file("talk.dlg"),
                "scr dialog " + dir.file("talk.scr"), "scriptlet dialog", "tick 2"};
    }
    static std::vector<std::string> battle(std::vector<std::string> more) {
        std::vector<std::string> steps = {"grid 8 6 cell 6000 6000 origin -24000 -18000",
                                          "object ann actor hp=30 max_hp=40", "object rat actor hp=4 max_hp=10 classic_id=2",
                                          "fighter ann hero 1 1", "fighter rat enemy 4 2"};
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    }
    // Five heroes (portrait and name from the sample's icons and texts) and a beaten rat.
    static std::vector<std::string> wonBattle(std::vector<std::string> more) {
        std::vector<std::string> steps = {"grid 8 6 cell 6000 6000 origin -24000 -18000"};
        const char* names[] = {"ann", "bob", "cid", "dee", "eve"};
        for (const char* name : names) steps.push_back(std::string("object ") + name + " actor portrait=rat classic_id=1");
        for (int i = 0; i < 5; ++i) steps.push_back(std::string("fighter ") + names[i] + " hero 0 " + std::to_string(i));
        steps.push_back("object rat actor hp=0 max_hp=10 classic_id=2");
        steps.push_back("fighter rat enemy 5 2");
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    }
    testing::IsolatedRun isolated;
    testing::TempDir dir;
};

TEST_F(HudOverlayGoldens, TheDialogueBoxOfADialogWithItsPortraitAndContinueArrow) {
    frameAfter(dialogue(), "dialogue_box");
}

TEST_F(HudOverlayGoldens, TheDialogueFallbackWithoutADialogueFont) {
    testing::TempDir game;
    std::vector<testing::SampleArchiveEntry> entries;
    for (testing::SampleArchiveEntry& entry : testing::sampleGameEntries())
        if (entry.entryName != "02_dialog_1.fnt") entries.push_back(std::move(entry));
    testing::writeSampleArchives(game.file("dat"), entries);
    frameAfter(dialogue(), "dialogue_fallback", game.path());
}

TEST_F(HudOverlayGoldens, TheCaptionHalfFadedInAndNoneBeyondTheStrip) {
    // 2.5 s after SIGNATURE_ON.
    frameAfter({"scr cap " + dir.file("cap.scr"), "scriptlet cap", "tick 1", "clock 74"}, "caption");
    // The strip has three frames: the eighth shows nothing.
    const testing::ProgramRun ran = run(HALVREN_SAMPLE_GAME, {"scr far " + dir.file("far.scr"), "scriptlet far", "tick 1",
                                                              "clock 74", "pointer 600 300",
                                                              "frame " + dir.file("far.png")});
    ASSERT_EQ(ran.exitCode, 0) << ran.stderrText;
    const testing::ProgramRun plain =
        run(HALVREN_SAMPLE_GAME, {"tick 1", "clock 74", "pointer 600 300", "frame " + dir.file("plain.png")});
    ASSERT_EQ(plain.exitCode, 0) << plain.stderrText;
    EXPECT_TRUE(*fs::readFile(dir.file("far.png")) == *fs::readFile(dir.file("plain.png")));
}

TEST_F(HudOverlayGoldens, EnemyTurnAtItsHold) {
    // Seen as the player's turn, then the enemy's; 25 ticks on the banner holds, risen a few pixels.
    frameAfter(battle({"phase player", "frame " + dir.file("seen.png"), "phase enemy", "frame " + dir.file("start.png"),
                       "clock 25"}),
               "enemy_turn_hold");
}

TEST_F(HudOverlayGoldens, VictoryAtFullBrightness) {
    frameAfter(battle({"phase won", "phaseticks 120"}), "victory");
}

TEST_F(HudOverlayGoldens, TheHoverInfoOfTheEnemyUnderThePointer) {
    // The rat stands at screen (333, 307): its box opens 40 right of the pointer.
    std::vector<std::string> steps = battle({"phase player"});
    steps.push_back("pointer 333 300");
    steps.push_back("frame " + dir.file("hover_info.png"));
    const testing::ProgramRun ran = run(HALVREN_SAMPLE_GAME, steps);
    ASSERT_EQ(ran.exitCode, 0) << ran.stdoutText << ran.stderrText;
    EXPECT_TRUE(testing::matchesGolden(dir.file("hover_info.png"), "hud", "hover_info"));
}

TEST_F(HudOverlayGoldens, TheSelectedHerosMarkerWhereTheSceneDrewIt) {
    frameAfter({"object ann actor meshmorph=crate", "party ann", "hero ann", "place ann 400 300"}, "hero_marker");
}

TEST_F(HudOverlayGoldens, TheBattleReportWithExperienceKillsAndAScrolledList) {
    // The first frame opens the report (its Victory still drawn before the HUD); the second shows it alone.
    frameAfter(wonBattle({"earned ann 120", "tally ann rat 2", "tally ann rat 2", "tally ann ghoul 999",
                          "tally bob rat 2", "phase won", "phaseticks 241", "frame " + dir.file("opened.png")}),
               "battle_report");
    // Five fighters: the list stops at the last three.
    frameAfter(wonBattle({"earned eve 35", "tally eve ghoul 999", "phase won", "phaseticks 241",
                          "frame " + dir.file("opened.png"), "card row 5"}),
               "battle_report_scrolled");
}

}  // namespace
}  // namespace halvren
