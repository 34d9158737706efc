// The battle panel's clicks: the pressed-button protocol, the short list's
// give and list modes, the skills panel and stats popup, and the portraits.
#include "world/interact/battle_menu.h"

#include <gtest/gtest.h>

#include "battle/controls/battle_panel.h"
#include "support/native_rig.h"

namespace halvren::world {
namespace {

using namespace script::runtime;

class BattleMenu : public testing::NativeRig {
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
    EXPECT_EQ(view.game_ui.stats_popup.x, 700.0f);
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
    ASSERT_TRUE(click(620, 470));
    EXPECT_EQ(view.game_ui.stats_popup.shown, 1);
    EXPECT_FLOAT_EQ(view.game_ui.stats_popup.x, 450.0f);
    ASSERT_TRUE(click(620, 470));
    EXPECT_EQ(view.game_ui.stats_popup.shown, 0);
    EXPECT_EQ(sounds(), "selecthero battle_menuslide_in selecthero battle_menuslide_out selecthero battle_menuslide_in "
                        "selecthero battle_menuslide_out ");
}

TEST_F(BattleMenu, APortraitSelectsItsHeroAndRestartsTheShownPanels) {
    ASSERT_TRUE(click(620, 440));  // the skills panel for nato
    ASSERT_TRUE(click(330, 430));  // tom's portrait
    EXPECT_EQ(world.selected_hero, "tom");
    EXPECT_EQ(view.skills_panel.text, "tom");
    EXPECT_EQ(follow, 1);
    // A portrait beyond the party is disabled.
    ASSERT_TRUE(click(380, 430));
    EXPECT_EQ(world.selected_hero, "tom");
    // An item to give goes to the portrait's hero instead.
    ScriptObject& cap = make("cap", state::ObjectKind::item);
    var(cap, "owner", testing::txt("tom"), script::VarKind::string);
    var(cap, "place", testing::num(1), script::VarKind::int_);
    view.give_item = &cap;
    view.play_screen_up = 1;
    ASSERT_TRUE(click(280, 430));
    EXPECT_EQ(view.give_item, nullptr);
    EXPECT_EQ(std::string(varOf(cap, "owner").payload.s), "nato");
    EXPECT_EQ(world.selected_hero, "tom");
}

}  // namespace
}  // namespace halvren::world
