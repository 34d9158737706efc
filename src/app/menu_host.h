#pragma once

// The in-game menu's actions with the App's parts passed to the world floor.

#include <cstdint>

#include "base/result.h"
#include "world/menu_actions.h"

namespace halvren::app {

struct App;

// Nothing happens without the App's menu state (the viewer, the batch modes).
Status runMenuAction(App& app, std::uint64_t slot, world::MenuAction action);
Status answerConfirmation(App& app, bool yes);

}  // namespace halvren::app
