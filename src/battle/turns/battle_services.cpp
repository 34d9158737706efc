/*
 * Finds a weapon class's arm in the active rules and hands failed component calls to the classic
 * fault log.
 */
#include "battle/turns/battle_services.h"

#include <string>

#include "base/text.h"
#include "classic/components.h"
#include "core/hooks/engine_services.h"
#include "script/symbols.h"
#include "rules/rows/weapon_rows.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"
#include "world/state/world.h"

namespace halvren::battle {

// The first row with the number wins. An unknown number gives no value, which callers can tell
// apart from a kind of 0.
std::optional<std::uint8_t> weaponClassArm(std::int32_t classNumber) {
    for (const rules::WeaponClassRow& row : rules::activeRules().view<rules::WeaponClassRow>())
        if (row.classicId == classNumber) return static_cast<std::uint8_t>(row.kind);
    return std::nullopt;
}

void logComponentCallWarning(const ComponentCallWarning& warning) {
    classic::logFaultWarning({warning.source, warning.message, warning.line},
                             text::cat(warning.component, " on ", warning.object));
}

}  // namespace halvren::battle
