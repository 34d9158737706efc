#pragma once

// The battle panel and the HUD's item handlers with the App's parts passed
// on: each acts only with the game's UI pictures and a level shown.

#include <cstdint>

#include "base/result.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::app {

struct App;

// The World of the shown level and the game UI, or none.
world::state::World* hudWorld(App& app);

Status handleBattleMenuClick(App& app, float x, float y);
void useHandItem(App& app);
void toggleHeroPanel(App& app);
void chooseBackpackItem(App& app, std::uint32_t row);

}  // namespace halvren::app
