/*
 * Keeps the one table of screen functions that the click code calls through, and finds the item
 * shown in a row of the inventory list.
 */
#include "world/interact/screen_services.h"

#include "core/item_queries.h"

namespace halvren::world {

ScreenServices& screenServices() {
    static ScreenServices services;
    return services;
}

void setScreenServices(const ScreenServices& services) { screenServices() = services; }

script::runtime::ScriptObject* inventoryEntryAt(const state::InventoryScreen& screen, state::World& world,
                                                script::runtime::ScriptObject& hero, std::uint32_t row) {
    core::ItemListStorage storage;
    const std::span<core::ItemListEntry> items = core::listTabItems(screen.tab, world.runtime->objects, hero, storage);
    // The sum is made in 64 bits so that a large row can't wrap round to a valid index; past the
    // end the answer is null.
    const std::uint64_t at = std::uint64_t{row} + screen.first_row;
    return at < items.size() ? items[static_cast<std::size_t>(at)].object : nullptr;
}

}  // namespace halvren::world
