#pragma once

// Stand-ins for the battle AI's attack zone and held-weapon lookups, which
// the AI's own code replaces. Internal to each file that includes it.

#include <cstdint>

#include "base/text.h"
#include "combat/strike_lookups.h"
#include "rules/rows/pattern_row.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/value.h"
#include "world/state/world.h"

namespace halvren::battle::strike {
namespace {

// The weapon's Pattern row: by `attack_zone` in a project when above 0, else by `class`.
[[maybe_unused]] const rules::PatternRow* zoneStandIn(script::runtime::ScriptObject& weapon) {
    static script::runtime::VarNameCache zoneName, className;
    std::int32_t id = 0;
    if (rules::projectMode())
        if (const auto* slot = script::runtime::cachedObjectVariable(weapon, zoneName, "attack_zone"))
            id = script::valueAsInt(slot->value);
    if (id <= 0)
        if (const auto* slot = script::runtime::cachedObjectVariable(weapon, className, "class"))
            id = script::valueAsInt(slot->value);
    for (const rules::PatternRow& row : rules::activeRules().view<rules::PatternRow>())
        if (row.classicId == id) return &row;
    return nullptr;
}

// The fighter's weapons; for a hero also the party's unowned ones at place 200.
[[maybe_unused]] combat::HeldWeapons heldStandIn(world::state::World& world, script::runtime::ScriptObject& fighter,
                                                 bool hero) {
    combat::HeldWeapons held;
    for (const auto& owned : world.runtime->objects) {
        script::runtime::ScriptObject& object = *owned;
        const world::state::WorldObject* record = object.engine;
        if (record == nullptr || record->kind != world::state::ObjectKind::weapon || record->disabled) continue;
        const script::runtime::VarSlot* owner = script::runtime::ownerSlot(object);
        const std::string_view name =
            owner != nullptr && owner->value.kind == script::ValueKind::string ? owner->value.payload.s : std::string_view{};
        bool keep = !name.empty() && text::equalsNoCase(name, fighter.name);
        if (!keep && hero && name.empty()) {
            const script::runtime::VarSlot* place = script::runtime::placeSlot(object);
            keep = place != nullptr && script::valueAsInt(place->value) == 200;
        }
        if (!keep) continue;
        held.items[held.count++] = &object;
        if (held.count == combat::kHeldWeaponRoom) break;
    }
    return held;
}

}  // namespace
}  // namespace halvren::battle::strike
