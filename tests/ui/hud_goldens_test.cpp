// The HUD strip, the hero panel, the short list, the skills panel, the
// quantity popup and the inventory screen as the world tool's frame step
// draws them (the program's own frame path), each against its golden; and
// the tool's panel, stat and invslot steps.
// (The inventory opened from the program's own input: inventory_e2e_test.)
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

// Three heroes with the sample's portrait, a rat, and their things: ann's
// gun in hand with a clip of its ammunition, bob's knife in hand.
const std::vector<std::string> kParty = {
    "object ann actor hp=30 max_hp=40 level=3 walk_range=5 portrait=hero",
    "object bob actor hp=-3 max_hp=20 walk_range=2 portrait=hero",
    "object cid actor hp=90 max_hp=1 walk_range=4 portrait=hero",
    "party ann bob cid",
    "object gun weapon owner=ann place=11 icon=gun ammo=7 max_damage=12 light_armor_pct=120 medium_armor_pct=75",
    "object clip item owner=ann place=1 icon=clip classic_id=7 count=12 kind=10",
    "object knife weapon owner=bob place=11 icon=gun",
};

const std::vector<std::string> kBattle = {
    "grid 8 6 cell 6000 6000 origin -24000 -18000", "object rat actor hp=5 max_hp=10",
    "fighter ann hero 1 1", "fighter bob hero 2 2", "fighter cid hero 3 3", "fighter rat enemy 5 2",
    "phase player", "turn 3",
};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class HudGoldens : public ::testing::Test {
protected:
    testing::ProgramRun run(const std::vector<std::string>& steps) {
        std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME, "start sample", "view", "camera 1"};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args, isolated.options);
    }
    // The frame after the steps, written by "frame", against its golden.
    void frameAfter(std::vector<std::string> steps, const std::string& name) {
        const std::string png = dir.file(name + ".png");
        steps.push_back("frame " + png);
        const testing::ProgramRun done = run(steps);
        ASSERT_EQ(done.exitCode, 0) << done.stdoutText << done.stderrText;
        EXPECT_TRUE(testing::matchesUiGolden(png, name));
    }
    // The lines of the output that start with the word.
    static std::string linesOf(const std::string& out, const std::string& word) {
        std::string found;
        std::size_t at = 0;
        while (at < out.size()) {
            const std::size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end - at);
            if (line.rfind(word + " ", 0) == 0) found += line + "\n";
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return found;
    }
    testing::IsolatedRun isolated;
    testing::TempDir dir;
};

// bob is selected: his turn is done, so the buttons he cannot use close
// over 30 ticks; his knife recharges; bob himself is greyed (walked out);
// the skills button is held down under the pointer.
TEST_F(HudGoldens, TheStripInABattle) {
    frameAfter(join({kParty, kBattle,
                     {"slot bob done 1", "slot bob walked 2", "recharge knife 2", "select bob", "pointer 620 440",
                      "frame " + dir.file("first.png"), "tick 30", "hudpress 620 440"}}),
               "hud_strip_battle");
}

// Outside a battle ann's gun shows the clip's 12 rounds; no turn number.
TEST_F(HudGoldens, TheStripOutsideABattleWithAmmunition) {
    frameAfter(join({kParty, {"hero ann", "pointer 600 300"}}), "hud_strip_ammo");
}

TEST_F(HudGoldens, TheHeroPanelMidSlideAndInLevelUpMode) {
    frameAfter(join({kParty, {"hero ann", "pointer 600 300", "panel ann", "tick 4"}}), "hud_panel_sliding");
    frameAfter(join({kParty, {"hero ann", "pointer 600 300", "panel ann 5", "tick 60"}}), "hud_panel_level_up");
}

// Five stacks from the second: the knob at its last place (y 357), the clip's
// count and the stack of two's. The skills panel keeps the three skills of
// level above 0 and shows them from the first.
TEST_F(HudGoldens, TheShortListOfFiveStacksAndTheSkillsPanel) {
    frameAfter(join({kParty,
                     {"object a1 item owner=ann place=1 icon=clip classic_id=11 kind=20",
                      "object a2 item owner=ann place=1 icon=gun classic_id=12 kind=20",
                      "object a3 item owner=ann place=1 icon=hero classic_id=13 kind=20",
                      "object a3b item owner=ann place=1 icon=hero classic_id=13 kind=20",
                      "object a4 weapon owner=ann place=1 icon=gun", "hero ann", "pointer 600 300", "shortlist 1"}}),
               "hud_short_list");
    frameAfter(join({kParty,
                     {"skill ann 49 3", "skill ann 49 0", "skill ann 49 -2", "skill ann 49 12", "skill ann 49 7",
                      "hero ann", "pointer 600 300", "skills ann", "tick 30"}}),
               "hud_skills_panel");
}

TEST_F(HudGoldens, ThePopupWithCancelPressed) {
    frameAfter(join({kParty, {"hero ann", "amount clip 12 5", "mousedown 380 285", "pointer 380 285"}}),
               "hud_popup_cancel");
}

// The inventory's things beside kParty's: a medicine, an armour and a key
// with its examine text in the sample's items.inf.
const std::vector<std::string> kBackpack = {
    "object medkit item owner=ann place=1 icon=clip kind=20 hp=15 armor=2 resist_fire=1 resist_gas=1",
    "object vest item owner=ann place=1 icon=hero kind=30 armor=5 resist_sleep=1",
    "object key item owner=ann place=1 icon=gun classic_id=702",
    "object key2 item owner=ann place=1 icon=gun classic_id=702",
    "hero ann",
};

// Each tab: the weapons with the gun's details and the clip's hover label;
// the medicine's details with the vest carried; the armour's; the other
// items with the key's examine text and a stack of two.
TEST_F(HudGoldens, TheInventoryOnEachTab) {
    frameAfter(join({kParty, kBackpack, {"inventory 0 0", "details gun", "pointer 40 90"}}), "hud_inventory_weapons");
    frameAfter(join({kParty, kBackpack, {"inventory 0 1", "details medkit", "carry vest", "pointer 300 200"}}),
               "hud_inventory_medicine");
    frameAfter(join({kParty, kBackpack, {"inventory 0 1", "details vest", "pointer 260 130"}}), "hud_inventory_armour");
    frameAfter(join({kParty, kBackpack, {"inventory 0 2", "details key", "pointer 600 10"}}), "hud_inventory_other");
}

TEST_F(HudGoldens, TheToolsPanelStatAndSlotSteps) {
    const testing::ProgramRun slide =
        run(join({kParty, {"panel ann", "tick 2", "panel bob 4", "tick 1", "stat ann 1", "stat ann 2", "stat cid 6",
                           "invslot 50 116", "invslot 50 117", "invslot 310 40", "invslot 400 460", "invslot 0 0"}}));
    ASSERT_EQ(slide.exitCode, 0) << slide.stderrText;
    // From the stats window's hidden x 700 towards 450; the level-up sheet
    // towards 250 from the hidden place (700, 50).
    EXPECT_EQ(linesOf(slide.stdoutText, "panel"),
              "panel 700.00 60.00 open\npanel 658.33 60.00 open\npanel 623.67 60.00 open\n"
              "panel 700.00 50.00 open\npanel 625.00 50.00 open\n");
    EXPECT_EQ(linesOf(slide.stdoutText, "stat"), "stat 30 40\nstat 5 5\nstat 0 0\n");
    // The lower cell wins a shared row; a party of three has portrait 2.
    EXPECT_EQ(linesOf(slide.stdoutText, "slot"), "slot 1 0\nslot 1 1\nslot 7 2\nslot 8 0\nslot 0 0\n");
    const testing::ProgramRun two = run({"object ann actor", "object bob actor", "party ann bob", "invslot 260 40",
                                         "invslot 310 40"});
    ASSERT_EQ(two.exitCode, 0) << two.stderrText;
    EXPECT_EQ(linesOf(two.stdoutText, "slot"), "slot 7 1\nslot 0 0\n");
}

}  // namespace
}  // namespace halvren
