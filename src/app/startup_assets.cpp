/*
 * Passes the App's folders, renderer and modes on to the loaders; neither function reports a
 * result to its caller.
 */
#include "app/startup_assets.h"

#include "app/app.h"
#include "app/screen_resources.h"
#include "rules/rules.h"

namespace halvren::app {

void loadStartupTexts(App& app) { loadTextsAndEntities(app.dataFolder, rules::projectMode()); }

void loadStartupAssets(App& app) { loadScreenResources(app.screens, app.renderer, app.dataFolder, app.playMode); }

}  // namespace halvren::app
