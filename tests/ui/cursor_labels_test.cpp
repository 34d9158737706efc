// The labels beside the pointer, drawn by the world tool's frame step (the
// program's frame path): giving an item, using one, healing with a medicine
// on a party portrait, pushing a fighter and the skills panel's rows; and
// the joining of a word with its text.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/golden_frame.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "ui/screens/cursor_labels.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

TEST(CursorLabels, AWordAndItsTextJoinInOneHundredAndTwentyEightBytes) {
    std::array<char, 128> buffer{};
    EXPECT_EQ(ui::cursorLabelPair(buffer, "Give", "key"), "Give key");
    EXPECT_EQ(ui::cursorLabelPair(buffer, "on", std::string(125, 'x')), "on " + std::string(125, 'x'));  // 128 bytes
    EXPECT_EQ(ui::cursorLabelPair(buffer, "on", std::string(126, 'x')), "");
}

class CursorLabelGoldens : public ::testing::Test {
protected:
    void frameAfter(std::vector<std::string> steps, const std::string& name) {
        std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME, "start sample", "view", "camera 1"};
        args.insert(args.end(), steps.begin(), steps.end());
        const std::string png = dir.file(name + ".png");
        args.push_back("frame " + png);
        const testing::ProgramRun run = testing::runProgram(testing::worldToolPath(), args, isolated.options);
        ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
        EXPECT_TRUE(testing::matchesUiGolden(png, name));
    }
    testing::IsolatedRun isolated;
    testing::TempDir dir;
};

const std::vector<std::string> kItems = {"object key item icon=rat", "object salve item kind=20 icon=rat count=2"};

TEST_F(CursorLabelGoldens, GiveUseHealAndPush) {
    struct Case {
        std::vector<std::string> steps;
        std::string name;
    };
    const Case cases[] = {
        {{"cursor give key", "pointer 300 200"}, "labels_give"},
        {{"cursor use key", "pointer 300 200"}, "labels_use"},
        {{"object vera actor", "party vera", "cursor use salve", "pointer 290 440"}, "labels_heal_portrait"},
        // A weapon is used, not healed with, wider by its name.
        {{"object rifle weapon icon=rat", "cursor use rifle", "pointer 300 200"}, "labels_use_weapon"},
        {{"grid 8 6 cell 6000 6000 origin -24000 -18000", "object rat actor hp=5 max_hp=10", "fighter rat enemy 4 2",
          "phase player", "cursor push", "pointer 300 200"},
         "labels_push"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> steps = kItems;
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        frameAfter(steps, c.name);
    }
}

// In a battle only the player's side are targets of an item: over the
// enemy the use label has no "on" line, over a hero it names the hero; a
// push names whoever stands on the tile. Nothing on the cursor, nothing
// under it and no HUD text: no label at all.
TEST_F(CursorLabelGoldens, TargetsInABattleAndNoLabel) {
    const std::vector<std::string> grid = {"grid 8 6 cell 6000 6000 origin -24000 -18000"};
    struct Case {
        std::vector<std::string> steps;
        std::string name;
    };
    const Case cases[] = {
        {{"object rat actor hp=5 max_hp=10", "fighter rat enemy 4 2", "phase player", "cursor push", "pointer 333 300"},
         "labels_push_names_enemy"},
        {{"object rat actor hp=5 max_hp=10", "fighter rat enemy 4 2", "phase player", "cursor use key", "pointer 333 300"},
         "labels_battle_use_on_enemy"},
        {{"object ann actor hp=5 max_hp=10", "fighter ann hero 4 2", "phase player", "cursor use key", "pointer 333 300"},
         "labels_battle_use_on_hero"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> steps = kItems;
        steps.insert(steps.end(), grid.begin(), grid.end());
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        frameAfter(steps, c.name);
    }
    std::vector<std::string> steps = kItems;
    steps.insert(steps.end(), {"cursor none", "pointer 300 200"});
    frameAfter(steps, "labels_nothing");
}

// In the HUD strip (pointer y 400 and below) no battle tile is named: the
// same fighters as above, moved down the screen by the grid's origin so
// that their tiles lie at y 400 (tile 4, 5) and 420 (tile 4, 3), keep the
// push word, the use and the give label alone. Above the strip the give
// label names the hero it goes to.
TEST_F(CursorLabelGoldens, NoTileIsNamedInTheHudStrip) {
    const std::string low = "grid 8 6 cell 6000 6000 origin -24000 -90000";
    struct Case {
        std::vector<std::string> steps;
        std::string name;
    };
    const Case cases[] = {
        {{"grid 8 6 cell 6000 6000 origin -24000 -18000", "object ann actor hp=5 max_hp=10", "fighter ann hero 4 2",
          "phase player", "cursor give key", "pointer 333 300"},
         "labels_battle_give_to_hero"},
        {{low, "object ann actor hp=5 max_hp=10", "fighter ann hero 4 5", "phase player", "cursor give key",
          "pointer 333 400"},
         "labels_battle_give_in_the_strip"},
        {{low, "object ann actor hp=5 max_hp=10", "fighter ann hero 4 3", "phase player", "cursor use key",
          "pointer 333 420"},
         "labels_battle_use_in_the_strip"},
        {{low, "object rat actor hp=5 max_hp=10", "fighter rat enemy 4 3", "phase player", "cursor push",
          "pointer 333 420"},
         "labels_push_in_the_strip"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> steps = kItems;
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        frameAfter(steps, c.name);
    }
}

// ann's four listed skills: pistol, hunting rifle, an axe without a UI text
// and a chaingun (the rifle of level 0 is not listed). The pointer over the
// skills panel's rows names the weapon class of row + the first visible row;
// the axe's row shows no label.
TEST_F(CursorLabelGoldens, TheSkillsPanelRowUnderThePointer) {
    const std::vector<std::string> party = {"object ann actor hp=30 max_hp=40 portrait=hero", "party ann",
                                            "skill ann 49 3",  "skill ann 98 0", "skill ann 98 5",
                                            "skill ann 42 2",  "skill ann 1022 1"};
    struct Case {
        std::string first, pointer, name;
    };
    const Case cases[] = {
        {"0", "pointer 60 240", "labels_skill_second_row"},
        {"1", "pointer 60 240", "labels_skill_without_text"},
        {"1", "pointer 60 300", "labels_skill_scrolled_third_row"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> steps = party;
        steps.insert(steps.end(), {"hero ann", "skills ann " + c.first, "tick 30", c.pointer});
        frameAfter(steps, c.name);
    }
}

}  // namespace
}  // namespace halvren
