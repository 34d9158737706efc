// The battle panel's clicks: the pressed-button protocol, the short list's
// give and list modes, the skills panel and the stats window (the hero
// panel), and the portraits.
#include "world/interact/battle_menu.h"

#include <gtest/gtest.h>

#include "battle/controls/battle_panel.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "support/native_rig.h"
#include "support/row_calls.h"
#include "world/interact/hud_items.h"
#include "world/state/effects/popup_texts.h"
#include "world/state/effects/windows_row.h"

namespace halvren::world {
namespace {

using namespace script::runtime;

class BattleMenu : public rigs::NativeRig {
protected:
    void SetUp() override {
        for (std::string_view name : {"nato", "tom"}) {
            ScriptObject& made = make(name, state::ObjectKind::actor);
            made.engine->hero = 1;
            made.engine->in_party = 1;
        }
        world.selected_hero = "nato";
    }
    // Mouse-down arms the button, mouse-up performs it.
    Status click(float x, float y) {
        const battle::PanelHit hit = battle::battleButtonAt(x, y);
        if (hit.found) view.game_ui.pressed = {hit.id, 1};
        return handleBattleMenuClick(view, world, targets, x, y);
    }
    std::string sounds() {
        std::string out;
        for (const state::SoundRequest& r : world.sound_queue) out += r.name + " ";
        world.sound_queue.clear();
        return out;
    }
    state::PlayView view;
    std::uint8_t follow = 0;
    PanelClickTargets targets{true, &follow};
};

TEST_F(BattleMenu, GiveTwiceClosesTheShortListAndTheOtherButtonSwitchesItsMode) {
    const state::QuickItemList& list = view.game_ui.quick_list;
    ASSERT_TRUE(click(50, 440));  // give
    EXPECT_EQ(list.open, 1);
    EXPECT_EQ(list.give_mode, 1);
    ASSERT_TRUE(click(165, 440));  // short list: list mode, still open
    EXPECT_EQ(list.open, 1);
    EXPECT_EQ(list.give_mode, 0);
    ASSERT_TRUE(click(165, 440));
    EXPECT_EQ(list.open, 0);
    ASSERT_TRUE(click(50, 440));
    ASSERT_TRUE(click(50, 440));
    EXPECT_EQ(list.open, 0);
    EXPECT_EQ(sounds(), "selecthero selecthero selecthero selecthero selecthero ");
}

TEST_F(BattleMenu, OnlyTheArmedButtonActsAndEveryReleaseDisarms) {
    // Pressed on give, released over the short list: nothing, and the armed state is gone.
    view.game_ui.pressed = {1, 1};
    ASSERT_TRUE(handleBattleMenuClick(view, world, targets, 165, 440));
    EXPECT_EQ(view.game_ui.quick_list.open, 0);
    EXPECT_EQ(view.game_ui.pressed.on, 0);
    // The hand button is dragged, not clicked.
    view.game_ui.pressed = {2, 1};
    ASSERT_TRUE(handleBattleMenuClick(view, world, targets, 120, 440));
    EXPECT_EQ(sounds(), "");
    // Outside a battle push, defend and end turn are disabled.
    ASSERT_TRUE(click(200, 440));
    EXPECT_EQ(view.push_mode, 0);
    // Inventory opens the screen when the App has its pictures.
    ASSERT_TRUE(click(20, 440));
    EXPECT_EQ(view.inventory.open, 1);
    view.inventory.open = 0;
    targets.inventoryScreen = false;
    ASSERT_TRUE(click(20, 440));
    EXPECT_EQ(view.inventory.open, 0);
}

TEST_F(BattleMenu, TheSkillsPanelAndTheStatsPopupSlideInAndOut) {
    ASSERT_TRUE(click(620, 440));
    EXPECT_EQ(view.skills_panel.shown, 1);
    EXPECT_EQ(view.skills_panel.text, "nato");
    ASSERT_TRUE(click(620, 440));
    EXPECT_EQ(view.skills_panel.shown, 0);
    // The stats button's window is the hero panel, sliding in from x 700.
    const state::HeroPanelState& panel = view.game_ui.hero_panel;
    ASSERT_TRUE(click(620, 470));
    EXPECT_EQ(panel.shown, 1);
    EXPECT_EQ(panel.sliding_in, 1);
    EXPECT_EQ(panel.hero, "nato");
    EXPECT_FLOAT_EQ(panel.x, 700.0f);
    EXPECT_FLOAT_EQ(panel.target_x, 450.0f);
    ASSERT_TRUE(click(620, 470));
    EXPECT_EQ(panel.sliding_in, 0);
    EXPECT_EQ(sounds(), "selecthero battle_menuslide_in selecthero battle_menuslide_out selecthero battle_menuslide_in "
                        "selecthero battle_menuslide_out ");
}

// A project's Windows row places the windows: the skills panel at its open
// place with its timer at the closed x, the stats window (the hero panel)
// from its hidden x towards its open place; a timed popup takes the closed
// place as its timing values. Without the row, the built-in one.
TEST_F(BattleMenu, TheWindowsRowPlacesThePanelAndThePopups) {
    const auto load = [](const char* row) {
        rules::resetRules();
        rules::setProjectMode(true);
        script::Arena& arena = rules::rulesArena();
        for (const script::ExprNode* call : halvren::testing::parseRowCalls(arena, row)) {
            rules::RowError code = rules::RowError::notAValue;
            ASSERT_TRUE(rules::parseExtraRow(arena, rules::extraRulesBuilder(), *call, code)) << rules::rowErrorText(code);
        }
        ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
        rules::installExtraRows(rules::extraRulesBuilder());
    };
    struct Case {
        const char* row;  // none: the built-in row
        float panelX, panelY, panelTimer, statsX, statsY, hiddenX, hiddenY;
    };
    const Case cases[] = {
        {nullptr, 5, 40, -150, 450, 60, 700, 50},
        {"Windows(skills = place(at = [7.0, 41.0], from = [-90.0, 41.0], size = [143.0, 323.0]), skills_inventory = [17.0, 76.0],"
         " stats = place(at = [430.0, 62.0], from = [660.0, 55.0], size = [185.0, 336.0]), stats_inventory = [450.0, 10.0],"
         " level_up = [250.0, 40.0]);\n"
         "PanelPlace(button = give, rect = [40, 21, 73, 61]);\n"
         "PanelPlace(button = skills, rect = [609, 20, 633, 41]);\n"
         "PanelPlace(button = stats, rect = [608, 44, 633, 60]);\n",
         7, 41, -90, 430, 62, 660, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row != nullptr ? "loaded row" : "built-in row");
        if (c.row != nullptr) load(c.row);
        view = {};
        ASSERT_TRUE(click(620, 440));  // skills
        EXPECT_FLOAT_EQ(view.skills_panel.x, c.panelX);
        EXPECT_FLOAT_EQ(view.skills_panel.y, c.panelY);
        EXPECT_FLOAT_EQ(view.skills_panel.timer, c.panelTimer);
        ASSERT_TRUE(click(620, 470));  // stats
        EXPECT_FLOAT_EQ(view.game_ui.hero_panel.x, c.hiddenX);
        EXPECT_FLOAT_EQ(view.game_ui.hero_panel.target_x, c.statsX);
        EXPECT_FLOAT_EQ(view.game_ui.hero_panel.y, c.statsY);
        // The level-up sheet's opening starts at the hidden place, keeping its y.
        state::HeroPanelState sheet;
        openHeroPanelState(sheet, 250, 1, "nato", true, 5);
        EXPECT_FLOAT_EQ(sheet.x, c.hiddenX);
        EXPECT_FLOAT_EQ(sheet.y, c.hiddenY);
        EXPECT_EQ(sheet.points, 5);
        EXPECT_EQ(sheet.level_up, 1);
        state::PopupText timed;
        state::startPopupText(timed, 1, 2, "hit", true, 0);
        EXPECT_FLOAT_EQ(timed.a, c.hiddenX);
        EXPECT_FLOAT_EQ(timed.b, c.hiddenY);
    }
    rules::resetRules();
}

TEST_F(BattleMenu, APortraitSelectsItsHeroAndRestartsTheShownPanels) {
    ASSERT_TRUE(click(620, 440));  // the skills panel for nato
    ASSERT_TRUE(click(330, 430));  // tom's portrait
    EXPECT_EQ(world.selected_hero, "tom");
    EXPECT_EQ(view.skills_panel.text, "tom");
    EXPECT_EQ(follow, 1);
    // The shown stats window follows the new hero.
    ASSERT_TRUE(click(620, 470));
    ASSERT_TRUE(click(280, 430));  // nato's portrait
    EXPECT_EQ(view.game_ui.hero_panel.hero, "nato");
    ASSERT_TRUE(click(330, 430));
    EXPECT_EQ(view.game_ui.hero_panel.hero, "tom");
    // A portrait beyond the party is disabled.
    ASSERT_TRUE(click(380, 430));
    EXPECT_EQ(world.selected_hero, "tom");
    // An item to give goes to the portrait's hero instead.
    ScriptObject& cap = make("cap", state::ObjectKind::item);
    var(cap, "owner", rigs::txt("tom"), script::VarKind::string);
    var(cap, "place", rigs::num(1), script::VarKind::int_);
    view.give_item = &cap;
    view.play_screen_up = 1;
    ASSERT_TRUE(click(280, 430));
    EXPECT_EQ(view.give_item, nullptr);
    EXPECT_EQ(std::string(varOf(cap, "owner").payload.s), "nato");
    EXPECT_EQ(world.selected_hero, "tom");
}

}  // namespace
}  // namespace halvren::world
