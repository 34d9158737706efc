/*
 * Connects the App's folders, thumbnail and renderer to the world floor's save routines, adding
 * the view entry after a load and the list refresh after a save.
 */
#include "app/hosts/save_games.h"

#include "app/app.h"
#include "app/hosts/level_view_entry.h"
#include "world/saves/save_reader.h"
#include "world/saves/save_slots.h"
#include "world/saves/save_writer.h"

namespace halvren::app {

Status loadGame(App& app, std::uint64_t slotIndex) {
    // A slot without a path counts as success, and the running game stays as it is.
    if (!world::saveSlotPath(app.savesFolder, slotIndex)) return {};
    HV_TRY(world::loadGame(app.gameView, app.dataFolder, app.savesFolder, slotIndex));
    return enterLevelView(app, false);
}

Result<std::optional<std::string>> saveGameSlot(App& app, std::uint64_t slotIndex, std::string_view saveName) {
    HV_TRY_ASSIGN(std::optional<std::string> path,
                  world::writeSaveSlot(app.gameView, app.savesFolder, slotIndex, saveName,
                                       app.saveThumbnail ? &*app.saveThumbnail : nullptr));
    // No path means nothing was written, so the list still matches the folder.
    if (path) loadSaveSlotList(app);
    return path;
}

void loadSaveSlotList(App& app) {
    if (!app.screenState) return;
    world::loadSaveSlotList(*app.screenState, app.savesFolder, app.renderer);
}

}  // namespace halvren::app
