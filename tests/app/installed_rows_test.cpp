/*
 * Feeds row calls written as script text through the rules and checks what the rest of the program
 * then reads: asset names, view size, video list and stored rows. The installed rules are shared
 * state, so the fixture resets them before and after each case. A case loads its text, reads the
 * results through the same accessors the program uses, then resets and expects the built-in values
 * back.
 */
#include <gtest/gtest.h>

#include "app/hosts/video_host.h"
#include "render/frame_target.h"
#include "rules/row_load.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/menu_rows.h"
#include "rules/rows/scoring_rows.h"
#include "rules/rows/ui_rows.h"
#include "rules/rules.h"
#include "support/row_calls.h"
#include "ui/ui_asset_names.h"

namespace halvren {
namespace {

class InstalledRowsTest : public ::testing::Test {
protected:
    void SetUp() override { rules::resetRules(); }
    void TearDown() override { rules::resetRules(); }

    // The rows dispatched and installed as a project load does.
    void load(std::string_view text) {
        rules::resetRules();
        rules::setProjectMode(true);
        // A failed ASSERT in this loop returns from load only; the calling case goes on with its
        // own checks.
        for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), text))
            ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
        ASSERT_TRUE(rules::installBuiltRows());
    }
};

TEST_F(InstalledRowsTest, SeamsFollowTheInstalledRowsAndFallBackAfterAReset) {
    EXPECT_EQ(ui::activeUiAssetNames().cursor, "sprites/mouse.spr");
    EXPECT_EQ(render::rulesViewSize(), (render::PixelSize{640, 480}));
    EXPECT_EQ(app::activeVideoRows()->size(), 7u);

    load("UiAssets(cursor = \"c.spr\", small_font = \"small\");\n"
         "MainMenu(model = \"m\", anim = \"a\", light = \"l\", circle = \"c\", flare = \"f\", lens = \"l1\",\n"
         "         lens2 = \"l2\", arrow = \"ar\", cursor = \"cu\", font = \"fo\", glow = \"gl\", start_y = 1,\n"
         "         h_space = 2);\n"
         "ExeVideo(name = \"own.avi\", x = -1000, y = 8, double = true);\n"
         "Canvas(width = 800);\n"
         "Canvas(height = 600);\n");
    const ui::UiAssetNames& names = ui::activeUiAssetNames();
    EXPECT_EQ(names.cursor, "c.spr");
    EXPECT_EQ(names.smallFont, "small");
    EXPECT_EQ(names.panel, "");  // a project's row names only what it gives
    EXPECT_EQ(names.menuFont, "fo");
    EXPECT_EQ(names.menuCursor, "cu");
    // The two Canvas calls add up: the first gives only the width, the second only the height, and
    // neither puts the other side back to its built-in 640 or 480.
    EXPECT_EQ(render::rulesViewSize(), (render::PixelSize{800, 600}));
    const std::vector<data::VideoRow>* videos = app::activeVideoRows();
    ASSERT_EQ(videos->size(), 1u);
    EXPECT_EQ((*videos)[0].name, "own.avi");
    EXPECT_EQ((*videos)[0].x, -1000);
    EXPECT_TRUE((*videos)[0].doubled);

    // Every value is asked for anew after this reset; names and videos were obtained before it and
    // are not read again.
    rules::resetRules();
    EXPECT_EQ(ui::activeUiAssetNames().cursor, "sprites/mouse.spr");
    EXPECT_EQ(ui::activeUiAssetNames().panel, "sprites/game_box.spr");
    EXPECT_EQ(ui::activeUiAssetNames().menuFont, "3d_menu");
    EXPECT_EQ(render::rulesViewSize(), (render::PixelSize{640, 480}));
    EXPECT_EQ(app::activeVideoRows()->size(), 7u);
}

TEST_F(InstalledRowsTest, KindsAProjectLeavesWithoutRows) {
    // The refused Canvas does not fail the load, as load asserts that each dispatch and the
    // install succeed.
    load("AiScoring(eval = \"mine\", occupant = foes);\n"
         "Canvas(width = 0);\n");  // refused: the canvas stays 640 × 480
    ASSERT_TRUE(rules::extraStoreCurrent());
    // List and installed-list kinds: only the project's rows, none where it gives none.
    ASSERT_EQ(rules::extraRows<rules::AiScoringRow>().size(), 1u);
    EXPECT_EQ(rules::extraRows<rules::AiScoringRow>()[0].eval, "mine");
    EXPECT_EQ(rules::extraRows<rules::PanelPlaceRow>().size(), 0u);
    EXPECT_EQ(rules::extraRows<rules::FighterStrikeRow>().size(), 0u);
    // Current-row kinds: the built-in row.
    EXPECT_EQ(rules::currentExtraRow<rules::UiSoundsRow>()->click, "click");
    EXPECT_EQ(rules::currentExtraRow<rules::CanvasRow>()->width, 640);
    EXPECT_EQ(render::rulesViewSize(), (render::PixelSize{640, 480}));

    // Vardun's own data: the built-in lists.
    rules::resetRules();
    // The lists return whole: AiScoring goes from the project's single row to 11, with "generic"
    // first in place of "mine".
    EXPECT_EQ(rules::extraRows<rules::PanelPlaceRow>().size(), 15u);
    EXPECT_EQ(rules::extraRows<rules::AiScoringRow>().size(), 11u);
    EXPECT_EQ(rules::extraRows<rules::AiScoringRow>()[0].eval, "generic");
}

}  // namespace
}  // namespace halvren
