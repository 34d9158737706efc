/*
 * Puts one gate before the battle menu, hand item, hero panel and backpack handlers: each asks
 * hudWorld for the World and quietly does nothing when it gets null.
 */
#include "app/hosts/hud_host.h"

#include "app/app.h"
#include "world/interact/battle_menu.h"
#include "world/interact/hud_items.h"

namespace halvren::app {

// More than a query: a call that finds the World also marks the play screen as up, while a refused
// call changes nothing. The pointer is borrowed from the game view, which keeps ownership.
world::state::World* hudWorld(App& app) {
    if (!app.screens.resources.game.present || !app.gameView.view_loaded || !app.gameView.world) return nullptr;
    // Giving and using items is the game screen's once its pictures are there.
    app.playView.play_screen_up = 1;
    return app.gameView.world.get();
}

Status handleBattleMenuClick(App& app, float x, float y) {
    world::state::World* world = hudWorld(app);
    if (world == nullptr) return {};
    const world::PanelClickTargets targets{app.screens.resources.inventory.present, &app.gameView.view.follow_hero};
    return world::handleBattleMenuClick(app.playView, *world, targets, x, y);
}

void useHandItem(App& app) {
    if (world::state::World* world = hudWorld(app)) world::useHandItem(app.playView, *world);
}

void toggleHeroPanel(App& app) {
    if (world::state::World* world = hudWorld(app)) world::toggleHeroPanel(app.playView, *world);
}

void chooseBackpackItem(App& app, std::uint32_t row) {
    if (world::state::World* world = hudWorld(app)) world::chooseBackpackItem(app.playView, *world, row);
}

}  // namespace halvren::app
