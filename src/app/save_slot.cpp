/*
 * Hands the App's game view, saves folder and thumbnail to the world's slot writer, with null for
 * no thumbnail.
 */
#include "app/save_slot.h"

#include "world/save_writer.h"

namespace halvren::app {

Result<std::optional<std::string>> saveGameSlot(App& app, std::uint64_t slotIndex, std::string_view saveName) {
    return world::writeSaveSlot(app.gameView, app.savesFolder, slotIndex, saveName,
                                app.saveThumbnail ? &*app.saveThumbnail : nullptr);
}

}  // namespace halvren::app
