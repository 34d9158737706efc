// Seam: the screens, the HUD and the scene are not built yet; a frame is the
// cleared target with the console's last lines when it is open.
#include "ui/draw_frame.h"

#include <SDL3/SDL.h>

#include <string>

#include "app/app.h"
#include "base/log.h"

namespace halvren::ui {

namespace {

constexpr float debugCharSize = SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE;

void drawConsole(app::App& app) {
    const auto& lines = app.console.scrollback;
    const std::size_t shown = std::min<std::size_t>(lines.size(), 20);
    float y = 4.0f;
    for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) {
        drawDebugLine(app.renderer, 4.0f, y, lines[i]);
        y += debugCharSize + 4.0f;
    }
}

}  // namespace

Status drawFrame(app::App& app) {
    if (!SDL_SetRenderDrawColor(app.renderer, 0, 0, 0, 255) || !SDL_RenderClear(app.renderer)) {
        logSdlError();
        return Error::Sdl;
    }
    if (app.console.open) drawConsole(app);
    return {};
}

void drawDebugLine(SDL_Renderer* renderer, float x, float y, std::string_view text) {
    std::string line(text);
    SDL_FRect box{x - 2.0f, y - 2.0f, static_cast<float>(line.size()) * debugCharSize + 4.0f, debugCharSize + 4.0f};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 160);
    SDL_RenderFillRect(renderer, &box);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderDebugText(renderer, x, y, line.c_str());
}

}  // namespace halvren::ui
