/*
 * Finds a level area by its name, ignoring case, and sets the party's heroes on that area's points
 * in party order, so hero 0 goes to point 0 and hero 1 to point 1.
 */
#include "world/levels/start_area.h"

#include <algorithm>

#include "base/log.h"
#include "base/text.h"
#include "core/abilities/fighter_setup.h"
#include "world/tick/placement.h"

namespace halvren::world {

void placePartyAtStartArea(state::World& w, std::string_view startArea) {
    const auto area = std::find_if(w.geometry.areas.begin(), w.geometry.areas.end(),
                                   [&](const data::LevelArea& a) { return text::equalsNoCase(a.name, startArea); });
    if (area == w.geometry.areas.end()) {
        logWarningf("--start: no area ", startArea, " in ", w.level_name);
        // Leaves before heroes_placed is touched, so a wrong area name changes nothing in the
        // World.
        return;
    }
    const std::vector<script::runtime::ScriptObject*> heroes = core::partyHeroes(w);
    for (std::size_t i = 0; i < heroes.size(); ++i)
        placeActorAtNamedPoint(w, *heroes[i], area->name, static_cast<std::int64_t>(i), 0);
    w.heroes_placed = 1;
}

}  // namespace halvren::world
