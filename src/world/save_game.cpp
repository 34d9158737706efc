// Seam: save games are not read yet; a load is refused rather than reported
// as done.
#include "world/save_game.h"

#include "base/log.h"

namespace halvren::world {

Status loadGame(GameView&, std::string_view, std::uint64_t slotIndex) {
    logErrorf("slot ", slotIndex + 1, ": save games cannot be loaded yet");
    return Error::BadSave;
}

}  // namespace halvren::world
