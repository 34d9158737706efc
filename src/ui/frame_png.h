#pragma once

#include <string>

#include "base/result.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace halvren::ui {

// Reads the current render target back whole (as 32-bit RGBA) and writes it
// as a PNG file relative to the current folder. A failed read-back logs
// "SDL: " and SDL's text and gives Sdl.
Status saveFramePng(SDL_Renderer* renderer, const std::string& path);

// The whole current render target as an RGBA (ABGR8888) surface, whatever
// the viewport and the render scale; null on failure (SDL's error is set).
SDL_Surface* readFrameRgba(SDL_Renderer* renderer);

}  // namespace halvren::ui
