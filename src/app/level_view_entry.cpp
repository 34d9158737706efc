/*
 * Loads the level view and puts the camera's scroll at zero; a view already loaded keeps its
 * scroll.
 */
#include "app/level_view_entry.h"

#include "app/app.h"
#include "world/game_view.h"

namespace halvren::app {

Status enterLevelView(App& app, bool) {
    if (app.gameView.viewLoaded) return {};
    HV_TRY(world::loadLevelView(app.gameView, app.dataFolder));
    app.gameView.camera.scroll_x = 0.0f;
    app.gameView.camera.scroll_y = 0.0f;
    return {};
}

}  // namespace halvren::app
