#pragma once

// The window and renderer, shown or hidden, and the headless output of the batch modes.

#include <cstdint>
#include <memory>

#include "app/config/command_line.h"
#include "base/result.h"
#include "platform/sdl_handles.h"


namespace halvren::app {

// The surface a headless renderer draws on in place of the window. Its pixels
// come zeroed from calloc, so the pages nothing draws on (a batch run never
// presents) cost neither time nor memory. It must outlive the renderer.
class HeadlessOutput {
public:
    HeadlessOutput(SDL_Surface* surface, void* pixels) : surface_(surface), pixels_(pixels) {}
    ~HeadlessOutput();
    HeadlessOutput(const HeadlessOutput&) = delete;
    HeadlessOutput& operator=(const HeadlessOutput&) = delete;
    SDL_Surface* surface() const { return surface_; }

private:
    SDL_Surface* surface_;
    void* pixels_;
};

// Declared so that the renderer goes first, then its surface, then the window.
struct GameWindow {
    platform::WindowHandle window;
    std::unique_ptr<HeadlessOutput> headless;  // only with the headless renderer
    platform::RendererHandle renderer;
};

// Hidden in the batch and scripted runs (--shot, --input, --frames).
bool windowHidden(const config::CommandLineOptions& options);

// The batch runs draw with SDL's software renderer on a surface of the
// window's size: no GL driver is loaded and the pictures are the same. A
// video keeps the GL renderer: its line-doubled frame is filtered linearly,
// and the software filter rounds differently. So does drawing that uses a
// custom blend mode or a linear stretch: a run that draws either must not
// take this path. A window that goes fullscreen (a --frames run with the
// setting on) keeps it too, since its output size follows the screen. A
// renderer chosen by SDL_RENDER_DRIVER is left to SDL.
bool drawsHeadless(const config::CommandLineOptions& options, bool fullscreenSetting, bool rendererChosen);

// SDL's video subsystem, the window "Halvren viewer" and its renderer (the
// headless one when asked), the 640 × 480 integer-scale
// presentation, alpha blending and vsync. A failure logs "SDL: " and SDL's
// text, releases what was made and gives Sdl.
Result<GameWindow> openGameWindow(const config::CommandLineOptions& options, bool headless);

// grid_mode clamped to 0..2.
std::uint8_t clampGridMode(std::int64_t value);

}  // namespace halvren::app
