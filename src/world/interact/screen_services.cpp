#include "world/interact/screen_services.h"

namespace halvren::world {

ScreenServices& screenServices() {
    static ScreenServices services;
    return services;
}

void setScreenServices(const ScreenServices& services) { screenServices() = services; }

script::runtime::ScriptObject* inventoryEntryAt(const state::InventoryScreen& screen, state::World& world,
                                                script::runtime::ScriptObject& hero, std::uint32_t row) {
    const ItemList items = screenServices().listTabItems(world, hero, screen.tab);
    const std::uint64_t at = std::uint64_t{row} + screen.first_row;
    return at < items.size() ? items[static_cast<std::size_t>(at)] : nullptr;
}

}  // namespace halvren::world
