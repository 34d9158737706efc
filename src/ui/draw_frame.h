#pragma once

#include <string_view>

#include "base/result.h"

struct SDL_Renderer;

namespace halvren::app {
struct App;
}

namespace halvren::ui {

// Composes one frame into the current render target (the frame target).
Status drawFrame(app::App& app);

// One line of debug text on its dark box (the perf overlay).
void drawDebugLine(SDL_Renderer* renderer, float x, float y, std::string_view text);

}  // namespace halvren::ui
