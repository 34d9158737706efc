#pragma once

// Save slot files and the load and save pages' list of them.

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "world/state/view/screen_state.h"

struct SDL_Renderer;

namespace halvren::world {

// "<saves folder>/slot<N>.hvsave" with N = slotIndex + 1; none without a
// saves folder (or an empty one), for a slot index of 30 or more, or for a
// path that does not fit 512 bytes with its closing zero.
std::optional<std::string> saveSlotPath(const std::optional<std::string>& savesFolder, std::uint64_t slotIndex);

// The slot path with ".png"; NoSpaceLeft when it does not fit 520 bytes with its closing zero.
Result<std::string> slotThumbnailPath(const std::string& slotPath);

// The labels, thumbnails and newest slot from the saves folder, reading only
// each save's first kilobyte. Without a renderer no thumbnail is made.
void loadSaveSlotList(state::ScreenState& screen, const std::optional<std::string>& savesFolder,
                      SDL_Renderer* renderer);

}  // namespace halvren::world
