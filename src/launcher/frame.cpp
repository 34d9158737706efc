/*
 * Runs one launcher frame: feeds the size, pointer and wheel to the layout, declares the open
 * pane, and draws the commands that come back when there is a renderer.
 */
#include <SDL3/SDL.h>

#include "launcher/draw.h"
#include "launcher/panes.h"
#include "launcher/widgets.h"

namespace halvren::launcher {

std::string_view buildRevision() {
#ifdef HALVREN_REVISION
    return HALVREN_REVISION;
#else
    return "unknown";
#endif
}

void drawLauncher(LauncherState& state, layout::Dimensions windowSize, float wheel) {
    layout::Layout& layout = *state.layout;
    state.layoutSize = windowSize;
    layout.setLayoutDimensions(windowSize);
    layout.setPointerState(state.pointer, state.pointerDown);
    // Needs the hover list that setPointerState has just rebuilt. One wheel step moves 30 logical
    // pixels, and a positive one goes back towards the content's start.
    layout.updateScrollContainers({0, wheel * 30}, 1.0f / 60);
    updateScrollbarDrag(state);
    layout.beginLayout();
    if (state.settingsOpen) {
        layoutSettingsPane(state);
    } else {
        layoutHomePane(state);
    }
    const auto commands = layout.endLayout();
    if (state.renderer) {
        SDL_SetRenderDrawColor(state.renderer, 17, 19, 16, 255);
        SDL_RenderClear(state.renderer);
        drawRenderCommands(state, commands);
    }
}

}  // namespace halvren::launcher
