/*
 * Answers, from the App's present state, which world, battle and screens input may act on, and
 * passes UI sounds to its mixer. The questions build on each other: counterPhase asks
 * runningBattle, which asks shownWorld, so a world whose view is not loaded hides its battle too.
 */
#include "app/input/input_support.h"

#include "app/app.h"
#include "battle/state/battle_state.h"
#include "world/view/sound_director.h"

namespace halvren::app {

// The pointer is borrowed; the App keeps ownership of the world.
world::state::World* shownWorld(App& app) {
    return app.gameView.view_loaded && app.gameView.world ? app.gameView.world.get() : nullptr;
}

battle::state::BattleState* runningBattle(App& app) {
    world::state::World* world = shownWorld(app);
    return world != nullptr && world->inBattle && world->battle != nullptr ? world->battle.get() : nullptr;
}

bool counterPhase(App& app) {
    const battle::state::BattleState* battle = runningBattle(app);
    return battle != nullptr && battle->phase == battle::state::BattlePhase::counter;
}

bool hasGameUi(const App& app) { return app.screens.resources.game.present; }
bool hasInventoryUi(const App& app) { return app.screens.resources.inventory.present; }
bool hasSafeUi(const App& app) { return app.screens.resources.safe.present; }
bool menuOpen(const App& app) { return app.screenState && app.screenState->menu_open != 0; }

void playSound(App& app, world::UiSound sound) { data::playUiClick(data::outputOf(app.audio), world::uiSoundName(sound)); }

void playPending(App& app) {
    world::playPendingUiSounds(data::outputOf(app.audio), app.screenState ? &*app.screenState : nullptr);
}

}  // namespace halvren::app
