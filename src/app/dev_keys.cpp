/*
 * Sorts pressed keys for the developer tools: one function names those play mode swallows, the
 * other carries out the bracket keys, which step through the level archives.
 */
#include "app/dev_keys.h"

#include <SDL3/SDL.h>

#include "app/app.h"
#include "app/level_view_entry.h"

namespace halvren::app {

bool isSwallowedDevKey(std::uint32_t key) {
    switch (key) {
    case SDLK_BACKSPACE:
    case SDLK_MINUS:
    case SDLK_EQUALS:
    case SDLK_LEFTBRACKET:
    case SDLK_RIGHTBRACKET:
    case SDLK_H:
    case SDLK_K:
    case SDLK_L:
    case SDLK_M:
    case SDLK_N:
    case SDLK_O:
    case SDLK_R:
    case SDLK_F1:
    case SDLK_HOME: return true;
    default: return false;
    }
}

Status handleDevKey(App& app, LoopContext&, std::uint32_t key) {
    switch (key) {
    case SDLK_LEFTBRACKET:
    case SDLK_RIGHTBRACKET: {
        const std::size_t count = app.levelArchives.size();
        // Without archives there is no index to step to, so the key is ignored and counts as
        // success.
        if (count == 0) return {};
        const int step = key == SDLK_LEFTBRACKET ? -1 : 1;
        return selectLevelView(app, adjacentArchive(app.screens.viewer.archiveIndex, count, step));
    }
    default: return {};
    }
}

}  // namespace halvren::app
