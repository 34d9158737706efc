#include "app/event_routing.h"

#include <SDL3/SDL.h>

#include "app/app.h"

namespace halvren::app {

Result<EventResult> handleEvent(App& app, LoopContext&, SDL_Event& event) {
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
    case SDL_EVENT_MOUSE_BUTTON_DOWN: app.inputMarker = 0; break;
    default: break;
    }
    return result;
}

}  // namespace halvren::app
