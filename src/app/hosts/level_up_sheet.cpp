/*
 * Opens the hero panel for a party hero with unspent level points and changes the music while it
 * is up. A call does nothing while a panel is shown; once it is gone, the remembered track is
 * queued again and the next hero with points is looked for. resumeTrack carries this between
 * calls, so the check has to run repeatedly.
 */
#include "app/hosts/level_up_sheet.h"

#include <string>
#include <vector>

#include "app/app.h"
#include "core/abilities/fighter_setup.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/menu_rows.h"
#include "rules/rows/music_rows.h"
#include "world/interact/click_support.h"
#include "world/interact/hud_items.h"
#include "world/state/world.h"

namespace halvren::app {

namespace {

constexpr float kBuiltInLevelUpX = 250.0f;

std::string_view levelUpTrack() {
    const rules::ExeMusicRow* row = rules::currentExtraRow<rules::ExeMusicRow>();
    return row != nullptr && !row->levelUp.empty() ? row->levelUp : std::string_view("upgradeparameters");
}

// The play view's panel in level-up mode with the points, sliding from the
// stats window's hidden place to the Windows row's level-up place.
void openLevelUpPanel(world::state::GameUiState& ui, std::string_view hero, std::int32_t points) {
    const rules::WindowsRow* row = rules::currentExtraRow<rules::WindowsRow>();
    world::openHeroPanelState(ui.hero_panel, row != nullptr ? row->levelUp.x : kBuiltInLevelUpX, 0.0f, hero, true,
                              points);
}

}  // namespace

void openLevelUpSheet(const LevelUpSources& s) {
    world::GameView& view = s.view;
    if (!s.gameUi || !view.view_loaded || !view.world) return;
    world::state::World& world = *view.world;
    if (s.ui.hero_panel.shown != 0) return;
    // This stands before the GUI and panorama checks, so the old music returns even when no new
    // panel may open yet.
    if (!s.resumeTrack.empty()) {
        world.music_queue.push_back({std::move(s.resumeTrack), 0});
        s.resumeTrack.clear();
    }
    if (world.gui_disabled != 0 || world.panorama_on != 0) return;
    for (script::runtime::ScriptObject* hero : core::partyHeroes(world)) {
        if (hero == nullptr || hero->engine == nullptr || hero->engine->level_up_points <= 0) continue;
        // The count is copied and then zeroed, so a hero with 3 points gets one panel showing 3
        // and is passed over by the next call.
        const std::int32_t points = hero->engine->level_up_points;
        hero->engine->level_up_points = 0;
        openLevelUpPanel(s.ui, hero->name, points);
        world::queueUiSound(world, world::UiSound::slide_in);
        const world::state::LevelSound& sound = view.view.sound;
        if (sound.active != 0) s.resumeTrack = sound.music_track;
        world.music_queue.push_back({std::string(levelUpTrack()), 1});
        return;
    }
}

void openLevelUpSheet(App& app) {
    openLevelUpSheet(LevelUpSources{app.screens.resources.game.present, app.gameView, app.playView.game_ui,
                                    app.levelUpResumeTrack});
}

}  // namespace halvren::app
