#pragma once

// The action popup (the examined object's text and its rows) and the loot
// screen (a container's item slots with their check marks and three
// buttons), drawn over the play view; their layouts are what the
// exploration clicks map a click with.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/image/bitmap_font.h"
#include "world/interact/point_hits.h"
#include "world/interact/screen_services.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

struct SDL_Renderer;

namespace halvren::ui {

struct FrameSources;
struct SharedUiAssets;

// The object's examine text: the item texts for items and weapons, the area
// texts for everything else; empty when absent.
std::string_view examineText(const SharedUiAssets& shared, script::runtime::ScriptObject& object);

// The examine text's lines wrapped at 141 pixels in the font.
std::uint64_t wrappedLineCount(const data::BitmapFont* font, std::string_view text);

// The popup's place: the text's lines, the block height m from them, x from
// the cache (kept per object) or from the selected hero's side, y from the
// rows. The cache takes the object.
world::PopupLayout layoutPopup(const data::BitmapFont* textFont, std::string_view text, world::state::World& world,
                               world::state::PopupPlacement& placement, script::runtime::ScriptObject& object,
                               std::size_t rows, float scrollX);

// The label of a popup row in the 96-byte buffer.
std::string_view popupRowLabel(const world::ExamineRow& row, std::size_t rowCount, std::array<char, 96>& buffer);

// The loot screen's left edge: 60 pixels right of the container's screen
// point (the selected hero's without one, else 320) when it stands at or left
// of 320 after the scroll, else 218 to the left.
float lootScreenLeft(world::state::World& world, script::runtime::ScriptObject& container, float scrollX);
// The rows' top: (350 − 68 × rows) / 2 by an arithmetic shift.
std::int32_t lootScreenTop(std::size_t rows);

Status drawActionPopup(SDL_Renderer* renderer, const FrameSources& sources);
Status drawLootScreen(SDL_Renderer* renderer, const FrameSources& sources);

}  // namespace halvren::ui
