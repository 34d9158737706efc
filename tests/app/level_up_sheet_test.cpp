// The level-up prompt: one hero's sheet per call with its points taken at
// once, the next hero's only once the panel is gone, the slide-in sound
// and the level-up music queued, and the track that played before queued
// again after the sheet.
#include "app/hosts/level_up_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/battle_rig.h"
#include "world/levels/game_view.h"
#include "world/state/view/game_ui_state.h"

namespace halvren::app {
namespace {

struct Requests {
    std::vector<std::string> music, sounds;
    bool operator==(const Requests&) const = default;
};

class LevelUpSheet : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"wolf", "fox"}) {
            rig.object(name).engine->hero = true;
            rig.object(name).engine->kind = world::state::ObjectKind::actor;
        }
        view.world = std::move(rig.world);
        view.view_loaded = true;
    }
    void TearDown() override { rig.world = std::move(view.world); }

    world::state::World& world() { return *view.world; }
    int& points(const char* name) { return script::runtime::objectByName(*world().runtime, name)->engine->level_up_points; }
    // The prompt once; the requests it queued, taken off the lists.
    Requests prompt(bool gameUi = true) {
        openLevelUpSheet(LevelUpSources{gameUi, view, ui, resume});
        Requests made;
        for (const world::state::MusicRequest& m : world().music_queue) made.music.push_back(m.name + (m.play_once ? " once" : ""));
        for (const world::state::SoundRequest& s : world().sound_queue) made.sounds.push_back(s.name);
        world().music_queue.clear();
        world().sound_queue.clear();
        return made;
    }

    test::BattleRig rig;
    world::GameView view;
    world::state::GameUiState ui;
    std::string resume;
};

TEST_F(LevelUpSheet, TwoHeroesGetTheirSheetsInTurn) {
    points("wolf") = 5;
    points("fox") = 3;
    view.view.sound.active = 1;
    view.view.sound.music_track = "cellar_theme";

    EXPECT_EQ(prompt(), (Requests{{"upgradeparameters once"}, {"battle_menuslide_in"}}));
    EXPECT_EQ(ui.hero_panel.hero, "wolf");
    EXPECT_EQ(ui.hero_panel.level_up, 1);
    EXPECT_EQ(ui.hero_panel.points, 5);
    EXPECT_EQ(points("wolf"), 0);  // taken the moment the sheet opens
    EXPECT_EQ(resume, "cellar_theme");

    // While the sheet is up nothing else happens.
    EXPECT_EQ(prompt(), Requests{});
    EXPECT_EQ(ui.hero_panel.hero, "wolf");

    // Closed without spending: wolf's points do not come back; fox's sheet
    // follows once the track before is queued again.
    ui.hero_panel = {};
    view.view.sound.music_track = "upgradeparameters";
    EXPECT_EQ(prompt(), (Requests{{"cellar_theme", "upgradeparameters once"}, {"battle_menuslide_in"}}));
    EXPECT_EQ(ui.hero_panel.hero, "fox");
    EXPECT_EQ(ui.hero_panel.points, 3);
    ui.hero_panel = {};
    EXPECT_EQ(prompt(), (Requests{{"upgradeparameters"}, {}}));
    EXPECT_EQ(prompt(), Requests{});
    EXPECT_EQ(ui.hero_panel.shown, 0);
}

TEST_F(LevelUpSheet, WaitsForTheGameUiTheViewAndTheEndOfACutscene) {
    points("wolf") = 2;
    EXPECT_EQ(prompt(false), Requests{});
    view.view_loaded = false;
    EXPECT_EQ(prompt(), Requests{});
    view.view_loaded = true;
    world().gui_disabled = 1;
    EXPECT_EQ(prompt(), Requests{});
    world().gui_disabled = 0;
    world().panorama_on = 1;
    EXPECT_EQ(prompt(), Requests{});
    EXPECT_EQ(points("wolf"), 2);
    world().panorama_on = 0;
    EXPECT_EQ(prompt().sounds.size(), 1u);
    EXPECT_EQ(points("wolf"), 0);
}

}  // namespace
}  // namespace halvren::app
