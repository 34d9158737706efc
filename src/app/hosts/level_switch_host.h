#pragma once

// The level flow of the run loop: a won battle going back, the finished
// game, and the level switch, with the App's parts passed to the world floor.

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace halvren::app {

struct App;

// The switch to the named level with the App's level view parts.
Status performLevelSwitch(App& app, std::string_view level);

// After the world ticks: a won battle whose phase has lasted 241 ticks is
// pointed back; a finished game with no scriptlet running closes the game
// view and, with menus, opens the credits page. True when the update ends.
bool checkLevelFlow(App& app, std::uint64_t now);

// The switch the World asks for. Interactively, a battle entered from a
// location first runs the transition and its music (true: the update ends
// there); otherwise the switch happens at once, and a failure is logged and
// stops the game world. True when a switch was asked for.
bool switchRequestedLevel(App& app, bool interactive);

}  // namespace halvren::app
