#include "app/event_routing.h"

#include <SDL3/SDL.h>

#include "app/app.h"
#include "app/dev_keys.h"

namespace halvren::app {

namespace {

// Seam: of the key routing, the open console's claim on every key and play
// mode's gate on the developer keys; what passes goes to the developer keys.
Status routeKeyDown(App& app, LoopContext& context, const SDL_KeyboardEvent& key) {
    if (app.console.open) return {};
    if (app.playMode && isSwallowedDevKey(key.key)) return {};
    return handleDevKey(app, context, key.key);
}

}  // namespace

Result<EventResult> handleEvent(App& app, LoopContext& context, SDL_Event& event) {
    EventResult result;
    switch (event.type) {
    case SDL_EVENT_QUIT:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED: result.quit = true; break;
    case SDL_EVENT_MOUSE_MOTION:
        SDL_ConvertEventToRenderCoordinates(app.renderer, &event);
        app.gameView.camera.pointer_x = event.motion.x - app.frame.marginX;
        app.gameView.camera.pointer_y = event.motion.y - 2.0f * app.frame.marginY;
        break;
    case SDL_EVENT_KEY_DOWN:
        app.inputMarker = 0;
        HV_TRY(routeKeyDown(app, context, event.key));
        break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN: app.inputMarker = 0; break;
    default: break;
    }
    return result;
}

}  // namespace halvren::app
