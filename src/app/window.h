#pragma once

#include <array>
#include <cstdint>

#include "app/config/command_line.h"
#include "base/result.h"

struct SDL_Window;
struct SDL_Renderer;

namespace halvren::app {

struct GameWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// Hidden in the batch and scripted runs (--shot, --input, --frames).
bool windowHidden(const CommandLineOptions& options);

// SDL's video subsystem, the window "Halvren viewer" and its renderer, the
// 640 × 480 integer-scale presentation, alpha blending and vsync. A failure
// logs "SDL: " and SDL's text, releases what was made and gives Sdl.
Result<GameWindow> openGameWindow(const CommandLineOptions& options);

// The six blend modes by an effect's blend kind (SDL_BlendMode values).
std::array<std::uint32_t, 6> effectBlendModes();

// grid_mode clamped to 0..2.
std::uint8_t clampGridMode(std::int64_t value);

}  // namespace halvren::app
