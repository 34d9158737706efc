#pragma once

// The pointer half of the event routing: motion, presses and releases sent
// to the one part of the game screen they belong to.

#include "app/input/event_routing.h"
#include "base/result.h"
#include "world/state/view/camera_projection.h"

union SDL_Event;

namespace halvren::app {

struct App;
struct LoopContext;

// A UI point on the level's background, through the zoom and the scroll.
world::state::Vec2 worldPointOf(const App& app, float x, float y);

// A motion or button event already converted to the render's coordinates.
Result<EventResult> routePointer(App& app, LoopContext& context, const SDL_Event& event);

}  // namespace halvren::app
