#pragma once

// Routes each SDL event to the console, the screens, the world or the window keys.

#include "base/result.h"

union SDL_Event;

namespace halvren::app {

struct App;
struct LoopContext;
}  // namespace halvren::app
namespace halvren::world::state {
struct ScreenState;
struct World;
}  // namespace halvren::world::state
namespace halvren::app {

// The answer of handleEvent to the run loop when no error ends it.
struct EventResult {
    bool quit = false;
};

// Routes one SDL event, by its type, to the console, the menus, the battle
// panel, the play keys, the pointer routing or the window keys; an error
// ends the run loop. The caller's event is left as it came.
Result<EventResult> handleEvent(App& app, LoopContext& context, SDL_Event& event);

// options.cfg from the values the options pages change.
void writeOptions(App& app);
// Escape's opening of the in-game menu over a running view: every cursor,
// scroll offset and the slot selection zeroed, saving allowed outside a
// battle, a scriptlet and a dialogue.
void openIngameMenu(world::state::ScreenState& screen, const world::state::World& world);

}  // namespace halvren::app
