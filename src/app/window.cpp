/*
 * Opens the SDL window with its renderer and derives a few display settings. A failed step in
 * opening undoes the earlier ones, so the caller gets either a complete pair or an error with SDL
 * shut down.
 */
#include "app/window.h"

#include <SDL3/SDL.h>

#include <algorithm>

#include "base/log.h"
#include "launcher/launcher_run.h"

namespace halvren::app {

bool windowHidden(const CommandLineOptions& options) {
    return !options.shotPath.empty() || !options.inputScript.empty() || options.frames != 0;
}

Result<GameWindow> openGameWindow(const CommandLineOptions& options) {
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        logSdlError();
        return Error::Sdl;
    }
    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (windowHidden(options)) flags |= SDL_WINDOW_HIDDEN;
    GameWindow made;
    if (!SDL_CreateWindowAndRenderer("Halvren viewer", options.windowWidth, options.windowHeight, flags, &made.window,
                                     &made.renderer)) {
        logSdlError();
        SDL_Quit();
        return Error::Sdl;
    }
    // Drawing uses 640 × 480 units whatever the window's size: 1500 × 1000 pixels give a factor of
    // 2, a 1280 × 960 picture with borders.
    if (!SDL_SetRenderLogicalPresentation(made.renderer, 640, 480, SDL_LOGICAL_PRESENTATION_INTEGER_SCALE) ||
        !SDL_SetRenderDrawBlendMode(made.renderer, SDL_BLENDMODE_BLEND)) {
        logSdlError();
        // The renderer goes before the window it draws into.
        SDL_DestroyRenderer(made.renderer);
        SDL_DestroyWindow(made.window);
        SDL_Quit();
        return Error::Sdl;
    }
    // The result is not checked: without vsync the window still opens.
    SDL_SetRenderVSync(made.renderer, 1);
    launcher::loadWindowIcon(made.window);
    return made;
}

std::array<std::uint32_t, 6> effectBlendModes() {
    std::array<std::uint32_t, 6> modes{};
    modes[0] = SDL_BLENDMODE_NONE;
    modes[2] = SDL_BLENDMODE_BLEND;
    // Adds source to target. Here and in the modes below, the alpha factors zero and one keep the
    // target's alpha.
    modes[1] = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    // Target × (1 − source): a white source gives black.
    modes[3] = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                          SDL_BLENDOPERATION_ADD);
    // Source + target × (1 − source): 0.5 on 0.5 gives 0.75.
    modes[4] = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                          SDL_BLENDOPERATION_ADD);
    // Source × target: 0.5 on 0.5 gives 0.25.
    modes[5] = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    return modes;
}

// Clamps before narrowing: 256 gives 2, where the cast alone would give 0.
std::uint8_t clampGridMode(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 2)); }

}  // namespace halvren::app
