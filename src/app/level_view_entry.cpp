#include "app/level_view_entry.h"

#include "app/app.h"
#include "world/game_view.h"

namespace halvren::app {

Status enterLevelView(App& app, bool) {
    if (app.gameView.viewLoaded) return {};
    HV_TRY(world::loadLevelView(app.gameView, app.dataFolder));
    app.screens.scrollX = 0.0f;
    app.screens.scrollY = 0.0f;
    return {};
}

}  // namespace halvren::app
