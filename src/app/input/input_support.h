#pragma once

// What the key and pointer routing ask of the App alike: the shown level,
// its battle, which screens have their pictures, and the UI sounds.

#include "world/interact/click_support.h"

namespace halvren::battle::state {
struct BattleState;
}

namespace halvren::app {

struct App;

// The World of a shown level or battle; none otherwise.
world::state::World* shownWorld(App& app);
// The shown World's running battle; none otherwise.
battle::state::BattleState* runningBattle(App& app);
bool counterPhase(App& app);
bool hasGameUi(const App& app);
bool hasInventoryUi(const App& app);
bool hasSafeUi(const App& app);
bool menuOpen(const App& app);
// Plays the UI sound at once through the App's mixer.
void playSound(App& app, world::UiSound sound);
// The menus' pending UI sound, played now.
void playPending(App& app);

}  // namespace halvren::app
