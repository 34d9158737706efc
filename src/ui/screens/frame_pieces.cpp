#include "ui/screens/frame_pieces.h"

#include <SDL3/SDL.h>

#include <algorithm>

#include "console/console.h"
#include "ui/draw_frame.h"
#include "ui/screens/frame_ops.h"

namespace halvren::ui {

Status drawMenuScreen(SDL_Renderer*, const FrameSources&) { return {}; }

Status drawInventoryScreen(SDL_Renderer*, const FrameSources&) { return {}; }

Status drawPlayView(SDL_Renderer*, const FrameSources&) { return {}; }

// Until the console overlay is built: its last 20 lines.
Status drawConsoleOverlay(SDL_Renderer* renderer, const FrameSources& sources) {
    if (!sources.console.open) return {};
    const auto& lines = sources.console.scrollback;
    const std::size_t shown = std::min<std::size_t>(lines.size(), 20);
    float y = 4.0f;
    for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) {
        drawDebugLine(renderer, 4.0f, y, lines[i]);
        y += SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE + 4.0f;
    }
    return {};
}

}  // namespace halvren::ui
