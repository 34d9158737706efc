/*
 * Passes the App's parts to the world functions; a load enters the level view only once the world
 * load has succeeded.
 */
#include "app/save_games.h"

#include "app/app.h"
#include "app/level_view_entry.h"
#include "world/save_reader.h"
#include "world/save_slots.h"

namespace halvren::app {

Status loadGame(App& app, std::uint64_t slotIndex) {
    // A slot without a path counts as success and leaves the running game untouched.
    if (!world::saveSlotPath(app.savesFolder, slotIndex)) return {};
    HV_TRY(world::loadGame(app.gameView, app.dataFolder, app.savesFolder, slotIndex));
    return enterLevelView(app, false);
}

void loadSaveSlotList(App& app) {
    if (!app.screenState) return;
    world::loadSaveSlotList(*app.screenState, app.savesFolder, app.renderer);
}

}  // namespace halvren::app
