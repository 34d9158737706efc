#pragma once

// Routes each SDL event to the console, the screens, the world or the window keys.

#include "base/result.h"

union SDL_Event;

namespace halvren::app {

struct App;
struct LoopContext;

// The answer of handleEvent to the run loop when no error ends it.
struct EventResult {
    bool quit = false;
};

// Routes one SDL event; an error ends the run loop. Seam: quitting, the
// pointer position, the input marker and the developer keys; the other keys,
// menus, console and clicks come with the event routing.
Result<EventResult> handleEvent(App& app, LoopContext& context, SDL_Event& event);

}  // namespace halvren::app
