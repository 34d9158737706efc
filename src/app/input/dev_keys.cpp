/*
 * Turns single key presses into changes of the viewer, the overlays, the camera and the running
 * World. Most keys change App state directly, while the bracket keys go through selectLevelView
 * and pass on its error. In play mode event routing asks isSwallowedDevKey first, so the keys
 * listed there do not get as far as handleDevKey.
 */
#include "app/input/dev_keys.h"

#include <SDL3/SDL.h>

#include <algorithm>

#include "app/app.h"
#include "app/hosts/camera_host.h"
#include "app/hosts/level_view_entry.h"
#include "app/loop/run_modes.h"
#include "ui/archive_viewer.h"
#include "world/tick/placement.h"

namespace halvren::app {

namespace {

constexpr float kScaleStep = 0.05f;
constexpr float kSmallestScale = 0.2f;
constexpr float kLargestScale = 4.0f;

// The overlay goes from off to the first walk map, to the second and back to off, skipping a map
// the World lacks: with only the second present it runs 0, 2, 0. A World with a grid but neither
// map switches the cells layer instead.
void stepWalkOverlay(App& app) {
    const world::state::World* world = app.gameView.world.get();
    const bool first = world != nullptr && world->geometry.walkMap.present;
    const bool second = world != nullptr && world->geometry.walkMap2.present;
    if (!first && !second && world != nullptr && world->geometry.grid.present) {
        app.screens.cellsLayer = !app.screens.cellsLayer;
        return;
    }
    std::uint8_t& overlay = app.screens.walkOverlay;
    if (overlay == 0) overlay = first ? 1 : second ? 2 : 0;
    else if (overlay == 1) overlay = second ? 2 : 0;
    else overlay = 0;
}

void stepViewerFrame(App& app, int step) {
    ui::ArchiveViewer& viewer = app.screens.viewer;
    const std::size_t frames = viewer.image.sizes.size();
    if (frames == 0) return;
    viewer.shownFrame = adjacentArchive(viewer.shownFrame, frames, step);
}

// Unlike a frame step, which picks another picture of the loaded image, a new entry needs its
// image loaded.
void stepViewerEntry(App& app, int step) {
    ui::ArchiveViewer& viewer = app.screens.viewer;
    if (viewer.viewable.empty()) return;
    viewer.position = adjacentArchive(viewer.position, viewer.viewable.size(), step);
    ui::loadViewerImage(viewer, app.renderer);
}

}  // namespace

// The arrow keys are not listed, so they still reach handleDevKey in play mode, where they act
// only without a level view.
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
    const bool level = app.gameView.view_loaded;
    switch (key) {
    case SDLK_BACKSPACE:
        // This only names the level in level_to_load; the switch itself does not happen here.
        // Without a previous level the key does nothing.
        if (!app.gameView.previous_level.empty() && app.gameView.world)
            app.gameView.world->level_to_load = app.gameView.previous_level;
        return {};
    // Each press moves the scale by 0.05 and the clamp holds it between 0.2 and 4, so the model
    // can neither vanish nor turn inside out.
    case SDLK_MINUS: app.scene.modelScale = std::max(app.scene.modelScale - kScaleStep, kSmallestScale); return {};
    case SDLK_EQUALS: app.scene.modelScale = std::min(app.scene.modelScale + kScaleStep, kLargestScale); return {};
    case SDLK_LEFTBRACKET:
    case SDLK_RIGHTBRACKET: {
        const std::size_t count = app.levelArchives.size();
        if (count == 0) return {};
        const int step = key == SDLK_LEFTBRACKET ? -1 : 1;
        return selectLevelView(app, adjacentArchive(app.screens.viewer.archiveIndex, count, step));
    }
    case SDLK_H:
        if (level && app.gameView.world)
            world::placePartyInView(*app.gameView.world, app.gameView.camera.scroll_x, app.gameView.camera.scroll_y);
        return {};
    case SDLK_K:
        if (level && app.gameView.world) world::resetActiveAnimStates(*app.gameView.world);
        return {};
    case SDLK_L: togglePlayView(app); return {};
    case SDLK_M:
        if (level) stepWalkOverlay(app);
        return {};
    // The earlier volume is not kept: 0.5 goes to 0, and the next press sets 1.
    case SDLK_N: app.audio.mixer.masterVolume = app.audio.mixer.masterVolume > 0.0f ? 0.0f : 1.0f; return {};
    case SDLK_O:
        if (level) app.screens.showObjects = !app.screens.showObjects;
        return {};
    case SDLK_R:
        if (level) app.screens.showAreas = !app.screens.showAreas;
        return {};
    case SDLK_F1: app.screens.debugOverlays = !app.screens.debugOverlays; return {};
    case SDLK_HOME: app.gameView.camera.scroll_x = app.gameView.camera.scroll_y = 0.0f; return {};
    case SDLK_RIGHT:
    case SDLK_LEFT:
        if (!level) stepViewerFrame(app, key == SDLK_RIGHT ? 1 : -1);
        return {};
    case SDLK_DOWN:
    case SDLK_UP:
        if (!level) stepViewerEntry(app, key == SDLK_DOWN ? 1 : -1);
        return {};
    default: return {};
    }
}

}  // namespace halvren::app
