// The in-game menu's actions: saving (refused in a battle, a slot's
// thumbnail, a failure that leaves the menu open), loading without a view,
// and both answers to the game-over question.
#include "world/interact/menu_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/log.h"
#include "support/class_levels.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"
#include "world/levels/level_switch.h"

namespace halvren::world {
namespace {

class MenuActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::writeClassLevels(dir.file("dat"), {{"city", {{"city.lev", "int x;\n"}}},
                                                    {"04__radu_dov", {{"combatlevel.lev", "int round;\n"}}}});
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        host.entry.sources.renderer = renderer.renderer();
        host.entry.sources.datFolder = dir.file("dat");
        host.screen = &screen;
        host.datFolder = dir.file("dat");
        host.savesFolder = saves.path();
        host.hud = true;
        host.dropConfirmation = [](void* dropped) { *static_cast<int*>(dropped) += 1; };
        host.confirmationContext = &drops;
        screen.menu_open = 1;
    }
    void TearDown() override { closeGameView(view); }

    // The level started and its view entered, as a new game leaves them.
    void enter(std::string_view level) {
        LevelStartRequest request;
        request.startFlag = 1;
        ASSERT_TRUE(switchLevel(view, dir.file("dat"), level, request));
        ASSERT_TRUE(enterLevelView(view, host.entry, false));
    }

    testing::SoftwareRenderer renderer;  // outlives the view's textures
    testing::TempDir dir;
    testing::TempDir saves;
    GameView view;
    state::ScreenState screen;
    MenuHost host;
    int drops = 0;
};

TEST_F(MenuActionsTest, SaveIsRefusedInABattleAndShowsItsNotice) {
    struct Case {
        const char* level;
        bool hud;
        const char* notice;
        bool written;
    };
    const Case cases[] = {
        {"city", true, "Game saved", true},
        {"city", false, "", true},
        {"04__radu_dov", true, "Cannot save during a battle", false},
        {"04__radu_dov", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.hud ? " hud" : ""));
        std::filesystem::remove(saves.file("slot4.hvsave"));
        enter(c.level);
        host.hud = c.hud;
        screen.menu_open = 1;
        ASSERT_TRUE(runMenuAction(view, host, 3, MenuAction::save));
        EXPECT_EQ(view.world->notice, c.notice);
        EXPECT_EQ(saves.exists("slot4.hvsave"), c.written);
        EXPECT_EQ(screen.menu_open, 0);
        EXPECT_EQ(screen.ui_cue, "keyaccept");
        if (c.written) {
            EXPECT_EQ(screen.slot_labels[3], "city");  // the list is read again
        }
        closeGameView(view);
    }
}

TEST_F(MenuActionsTest, SlotZeroWritesItsThumbnailOrDeletesTheOldOne) {
    enter("city");
    data::RgbaImage frame;
    frame.width = 2;
    frame.height = 1;
    frame.pixels.assign(8, 200);
    host.thumbnail = &frame;
    ASSERT_TRUE(runMenuAction(view, host, 0, MenuAction::save));
    EXPECT_TRUE(saves.exists("slot1.hvsave"));
    EXPECT_TRUE(saves.exists("slot1.hvsave.png"));
    host.thumbnail = nullptr;
    ASSERT_TRUE(runMenuAction(view, host, 0, MenuAction::save));
    EXPECT_TRUE(saves.exists("slot1.hvsave"));
    EXPECT_FALSE(saves.exists("slot1.hvsave.png"));
}

// A saves folder that cannot be made: the failure is logged, the game goes
// on and the menu stays open; no saves folder at all is a warning too.
TEST_F(MenuActionsTest, AFailedSaveIsLoggedAndNotReturned) {
    enter("city");
    saves.write("blocked", "a file where the folder goes");
    host.savesFolder = saves.file("blocked") + "/inner";
    LogCapture log;
    EXPECT_TRUE(runMenuAction(view, host, 3, MenuAction::save));
    EXPECT_TRUE(log.contains("warning: save: ")) << log.text();
    EXPECT_EQ(screen.menu_open, 1);
    EXPECT_TRUE(view.world);

    host.savesFolder = std::nullopt;
    EXPECT_TRUE(runMenuAction(view, host, 3, MenuAction::save));
    EXPECT_TRUE(log.contains("warning: save: no saves folder")) << log.text();
    EXPECT_EQ(screen.menu_open, 0);
}

// A save the writer refuses (a name with a blank cannot be read back) is
// warned about once, by the writer, naming the text; nothing is written.
TEST_F(MenuActionsTest, ARefusedSaveIsWarnedOnceByTheWriter) {
    enter("city");
    ASSERT_TRUE(view.world->runtime->createObject("old crate", nullptr));
    LogCapture log;
    EXPECT_TRUE(runMenuAction(view, host, 3, MenuAction::save));
    const std::string text = log.text();
    std::size_t lines = 0;
    for (std::size_t at = text.find("save: "); at != std::string::npos; at = text.find("save: ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << text;
    EXPECT_TRUE(log.contains("warning: save: object name \"old crate\" holds a blank")) << text;
    EXPECT_FALSE(saves.exists("slot4.hvsave"));
    EXPECT_EQ(screen.menu_open, 1);
}

TEST_F(MenuActionsTest, AFailedLoadWithoutAViewOpensTheMainMenu) {
    screen.menu_open = 0;
    LogCapture log;
    saves.write("slot6.hvsave", "HVSAVE 9\n");
    EXPECT_TRUE(runMenuAction(view, host, 5, MenuAction::load));
    EXPECT_TRUE(log.contains("load: ")) << log.text();
    EXPECT_EQ(screen.menu_open, 1);
    EXPECT_EQ(screen.menu_screen, state::MenuScreen::main);
    EXPECT_FALSE(view.world);
}

TEST_F(MenuActionsTest, TheGameOverAnswers) {
    enter("city");
    view.world->level_to_load = "04__radu_dov";
    ASSERT_TRUE(performLevelSwitch(view, host.entry, "04__radu_dov"));
    view.world->game_over = {30, 1};
    view.world->tick = 50;
    ASSERT_TRUE(answerConfirmation(view, host, true));  // yes: the battle again
    EXPECT_EQ(drops, 1);
    ASSERT_TRUE(view.world);
    EXPECT_EQ(view.world->tick, 0u);  // started afresh
    EXPECT_EQ(view.world->level_name, "04__radu_dov");
    EXPECT_EQ(view.world->game_over.on, 0);
    EXPECT_EQ(screen.menu_open, 0);

    ASSERT_TRUE(answerConfirmation(view, host, false));  // no: the main menu
    EXPECT_FALSE(view.world);
    EXPECT_FALSE(view.view_loaded);
    EXPECT_EQ(screen.menu_open, 1);
    EXPECT_EQ(screen.menu_screen, state::MenuScreen::main);
}

TEST(MenuActionNames, EachActionByItsName) {
    EXPECT_EQ(menuActionNamed("new_game"), MenuAction::new_game);
    EXPECT_EQ(menuActionNamed("retry"), MenuAction::retry);
    EXPECT_EQ(menuActionNamed("Retry"), std::nullopt);
    EXPECT_EQ(menuActionNamed("restart"), std::nullopt);
}

}  // namespace
}  // namespace halvren::world
