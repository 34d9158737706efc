/*
 * Opens the window and the renderer that draws into it, either SDL's own pair or a software
 * renderer over memory. openGameWindow starts SDL's video part, makes the pair, then sets
 * presentation and blending; a failure on the way releases the handles before SDL_Quit. On success
 * SDL stays initialised and the handles pass to the caller.
 */
#include "app/loop/window.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "base/log.h"
#include "launcher/launcher_run.h"

namespace halvren::app {

bool windowHidden(const config::CommandLineOptions& options) {
    return !options.shotPath.empty() || !options.inputScript.empty() || options.frames != 0;
}

HeadlessOutput::~HeadlessOutput() {
    // The surface only borrows the pixels, so it goes first and the calloc block is freed
    // separately.
    SDL_DestroySurface(surface_);
    std::free(pixels_);
}

bool drawsHeadless(const config::CommandLineOptions& options, bool fullscreenSetting, bool rendererChosen) {
    const bool batch = !options.shotPath.empty() || options.frames != 0;
    // A shot ignores the fullscreen setting, so only a --frames run without a shot can lose the
    // headless path to it.
    const bool fullscreen = fullscreenSetting && options.shotPath.empty();
    return batch && options.videoName.empty() && !fullscreen && !rendererChosen;
}

namespace {

// The software renderer over a zeroed surface of the window's pixel size,
// which is the output size the GL renderer would have had.
bool makeHeadlessRenderer(GameWindow& made) {
    int w = 0, h = 0;
    if (!SDL_GetWindowSizeInPixels(made.window.get(), &w, &h) || w <= 0 || h <= 0) return false;
    // Four bytes per XRGB8888 pixel with no row padding: a width of 640 gives a pitch of 2560.
    const std::size_t pitch = std::size_t(w) * 4;
    void* pixels = std::calloc(std::size_t(h), pitch);
    if (pixels == nullptr) return SDL_OutOfMemory();
    SDL_Surface* surface = SDL_CreateSurfaceFrom(w, h, SDL_PIXELFORMAT_XRGB8888, pixels, static_cast<int>(pitch));
    if (surface == nullptr) {
        // Nothing owns the block yet, so it has to be freed by hand here.
        std::free(pixels);
        return false;
    }
    // Ownership moves before the renderer is made, so if that fails releaseWindow still frees
    // surface and pixels.
    made.headless = std::make_unique<HeadlessOutput>(surface, pixels);
    made.renderer.reset(SDL_CreateSoftwareRenderer(surface));
    return made.renderer != nullptr;
}

bool makeWindowAndRenderer(const config::CommandLineOptions& options, bool headless, SDL_WindowFlags flags,
                           GameWindow& made) {
    if (!headless) {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        const bool made_ = SDL_CreateWindowAndRenderer("Halvren viewer", options.windowWidth, options.windowHeight,
                                                       flags, &window, &renderer);
        // Both handles are stored before the result is looked at, which leaves cleanup to the
        // caller's releaseWindow.
        made.window.reset(window);
        made.renderer.reset(renderer);
        return made_;
    }
    made.window.reset(SDL_CreateWindow("Halvren viewer", options.windowWidth, options.windowHeight, flags));
    return made.window != nullptr && makeHeadlessRenderer(made);
}

// Before SDL_Quit, in the order the handles need.
void releaseWindow(GameWindow& made) {
    // Explicit resets are needed because the caller's local GameWindow would otherwise be
    // destroyed on return, after SDL_Quit.
    made.renderer.reset();
    made.headless.reset();
    made.window.reset();
}

}  // namespace

Result<GameWindow> openGameWindow(const config::CommandLineOptions& options, bool headless) {
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        logSdlError();
        return Error::Sdl;
    }
    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (windowHidden(options)) flags |= SDL_WINDOW_HIDDEN;
    GameWindow made;
    if (!makeWindowAndRenderer(options, headless, flags, made)) {
        logSdlError();
        releaseWindow(made);
        SDL_Quit();
        return Error::Sdl;
    }
    if (!SDL_SetRenderLogicalPresentation(made.renderer.get(), 640, 480, SDL_LOGICAL_PRESENTATION_INTEGER_SCALE) ||
        !SDL_SetRenderDrawBlendMode(made.renderer.get(), SDL_BLENDMODE_BLEND)) {
        logSdlError();
        releaseWindow(made);
        SDL_Quit();
        return Error::Sdl;
    }
    // The result is ignored: a renderer that refuses vsync still opens.
    SDL_SetRenderVSync(made.renderer.get(), 1);
    // A headless window is never shown: its icon would only cost the decode.
    if (!headless) launcher::loadWindowIcon(made.window.get());
    return made;
}

// Clamps before narrowing: 256 gives 2, where a plain cast would wrap to 0; negative values give
// 0.
std::uint8_t clampGridMode(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 2)); }

}  // namespace halvren::app
