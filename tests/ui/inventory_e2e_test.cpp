// The HUD through the program itself: a project battle's inventory button
// opened from --input, a tab chosen, a cell hovered, and the shot the
// script takes against its golden; the strip with its side margins in a
// canvas 128 wider.
#include <gtest/gtest.h>

#include <string>

#include "base/fs.h"
#include "support/game_folder.h"
#include "support/golden_frame.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// nato with the spear in hand and the axe in the backpack, and a wolf.
void writeProject(const testing::TempDir& project, const std::string& top = {}) {
    project.write("halvren.mod", "format = hvs\n");
    project.write("src/assets/levels/sample/grid.cm",
                  "centerX=0\ncenterY=0\ncenterZ=0\nrotation=0\nxSize=32\nySize=32\nwidth=4\nheight=3\n....\n....\n..O.\n");
    project.write("src/main.hvs",
                  testing::battleGameBlock("sample", "nato") +
                      "hero nato { hp = 30; max_hp = 40; walk_range = 4; portrait = \"hero\"; x = 16; y = 16; }\n"
                      "battle sample {\n"
                      "    weapon axe { owner = \"nato\"; place = 1; icon = \"gun\"; max_damage = 5; }\n"
                      "    weapon spear { owner = \"nato\"; place = 11; icon = \"gun\"; max_damage = 9; }\n"
                      "    fighter wolf { hp = 30; walk_range = 0; x = 64; y = 48; }\n"
                      "}\n" +
                      testing::projectUiRows() +
                      "PanelPlace(button = inventory, rect = [4, 21, 35, 61]);\n"
                      "PanelPlace(button = portrait0, rect = [270, 5, 313, 52]);\n" + top);
}

// The project run on the script, its shot against the golden.
void expectShot(const testing::TempDir& project, const std::string& script, const std::string& golden) {
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const testing::ProgramRun run =
        isolated.run({project.path(), "--start", "battle:sample", "--mute", "--input", script});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_TRUE(fs::exists(work.file("shot.png"))) << run.stderrText;
    EXPECT_TRUE(testing::matchesUiGolden(work.file("shot.png"), golden));
}

TEST(InventoryEndToEnd, OpenedFromThePanelWithATabChosenAndACellHovered) {
    testing::TempDir project;
    writeProject(project);
    // The inventory button, the first tab, then the pointer over the first cell.
    expectShot(project, "w 3; c 20,440; w 2; c 40,35; w 2; m 48,92; w 2; s shot.png; w 1; q", "inventory_e2e");
}

// Margins of 64: the side plates in the margins beside the strip.
TEST(InventoryEndToEnd, TheStripWithItsSideMargins) {
    testing::TempDir project;
    writeProject(project, "Canvas(width = 768);\n");
    expectShot(project, "w 3; m 600,300; w 1; s shot.png; w 1; q", "hud_strip_margins");
}

}  // namespace
}  // namespace halvren
