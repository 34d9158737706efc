#pragma once

// The inventory screen: one party hero's backpack on three tabs, the hand
// and armour places, the party's portraits, the selected item's details and
// examine text, the pinned hero panel, the carried item, the quantity popup
// and the hover label; and what lies under a point of it.

#include <cstdint>

#include "base/result.h"
#include "data/level/inf_table.h"
#include "ui/hud/quantity_popup.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

struct SDL_Renderer;

namespace halvren::ui {

struct GameUi;
struct InventoryUi;

// What the screen reads beside its records.
struct InventoryFrame {
    PopupPointer pointer;
    std::uint32_t upscale = 1;
    const data::InfTable* examine = nullptr;  // the items' examine texts by classic id
};

// The screen of `view.inventory`; without a GameUi everything but the hero
// panel, the scrollbar and the hover label.
Status drawInventory(InventoryUi& inventory, SDL_Renderer* renderer, world::state::World& world, GameUi* ui,
                     world::state::PlayView& view, const InventoryFrame& frame);

// The first of cells, backpack, armour, hand, item box, tabs, portraits (of
// the party's heroes only) and the two buttons that holds the point.
world::state::InventoryHit inventorySlotAt(world::state::World& world, float x, float y);

}  // namespace halvren::ui
