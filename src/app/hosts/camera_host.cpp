/*
 * Turns App state and SDL's keyboard into the plain values the camera code takes. The view_loaded
 * flag picks the source throughout: with a level loaded, the game view gives the background size
 * and the follow switch; without one, the camera frame keeps its defaults for these and the
 * archive viewer's image gives the picture size.
 */
#include "app/hosts/camera_host.h"

#include <SDL3/SDL.h>

#include "app/app.h"
#include "world/view/view_scroll.h"

namespace halvren::app {

world::CameraFrame cameraFrameOf(const App& app) {
    world::CameraFrame frame;
    frame.margin_x = app.frame.marginX;
    frame.margin_y = app.frame.marginY;
    frame.world_zoom = app.frame.worldZoom;
    if (app.gameView.view_loaded) {
        frame.background_width = app.gameView.backgroundWidth;
        frame.background_height = app.gameView.backgroundHeight;
        frame.follow_hero = app.gameView.view.follow_hero != 0;
    }
    frame.hud_shown = app.screens.resources.game.present;
    frame.console_open = app.console.open;
    return frame;
}

world::state::Vec2 shownPictureSize(const App& app) {
    if (app.gameView.view_loaded)
        return {static_cast<float>(app.gameView.backgroundWidth), static_cast<float>(app.gameView.backgroundHeight)};
    const data::TextureSet& image = app.screens.viewer.image;
    // The frame index can lie past the sizes, as it does for an image with none; answering 0 × 0
    // avoids reading out of range.
    if (app.screens.viewer.shownFrame >= image.sizes.size()) return {};
    const auto& size = image.sizes[app.screens.viewer.shownFrame];
    return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

void scrollViewBy(App& app, float dx, float dy) {
    // The follow switch is handed over for a loaded level; otherwise the pointer is null.
    std::uint8_t* follow = app.gameView.view_loaded ? &app.gameView.view.follow_hero : nullptr;
    world::scrollViewBy(app.gameView.camera, shownPictureSize(app), follow, dx, dy);
}

world::KeyboardState readSdlKeyboard() {
    int count = 0;
    const bool* keys = SDL_GetKeyboardState(&count);
    // SDL reports how long its array is, so a scancode at or past that count reads as not held.
    const auto held = [&](SDL_Scancode code) { return keys != nullptr && code < count && keys[code]; };
    const SDL_Keymod mods = SDL_GetModState();
    world::KeyboardState state;
    state.left = held(SDL_SCANCODE_LEFT);
    state.right = held(SDL_SCANCODE_RIGHT);
    state.up = held(SDL_SCANCODE_UP);
    state.down = held(SDL_SCANCODE_DOWN);
    state.ctrl = (mods & SDL_KMOD_CTRL) != 0;
    state.left_shift = (mods & SDL_KMOD_LSHIFT) != 0;
    return state;
}

}  // namespace halvren::app
