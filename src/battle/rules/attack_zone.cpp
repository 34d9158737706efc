/*
 * Picks the Pattern row that describes a weapon's strike. The id comes from the weapon's own
 * variables: in project mode a usable `attack_zone` wins, and otherwise the class number serves;
 * the active rules are then scanned for the first row with that id.
 */
#include "battle/rules/attack_zone.h"

#include <cmath>
#include <optional>

#include "base/text.h"
#include "rules/rules.h"

namespace halvren::battle::immunity {

namespace {

// A zone number above 0 from `attack_zone`, or none.
std::optional<std::int64_t> givenZone(const script::runtime::VarSlot* slot) {
    if (slot == nullptr) return std::nullopt;
    const script::ScriptValue& v = slot->value;
    std::optional<std::int64_t> zone;
    switch (v.kind) {
        case script::ValueKind::int_: zone = v.payload.i; break;
        case script::ValueKind::float_:
            // Casting NaN, infinity or a value beyond 64 bits would be undefined, so these count
            // as not given. The cast truncates: 3.9 gives zone 3, while 0.5 gives 0 and is refused
            // below.
            if (std::isfinite(v.payload.f) && std::fabs(v.payload.f) < 9.2233720e18f) zone = static_cast<std::int64_t>(v.payload.f);
            break;
        case script::ValueKind::string:
            if (const auto read = text::parseI64(text::trim(v.payload.s, " "))) zone = *read;
            break;
        case script::ValueKind::bool_:
            if (v.payload.b) zone = 1;
            break;
        default: break;
    }
    if (zone && *zone > 0) return zone;
    return std::nullopt;
}

}  // namespace

std::int32_t classValue(script::runtime::ScriptObject& weapon) {
    static script::runtime::VarNameCache cell;
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(weapon, cell, "class");
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

const rules::PatternRow* attackZoneValue(script::runtime::ScriptObject& weapon) {
    std::optional<std::int64_t> zone;
    if (rules::projectMode()) {
        static script::runtime::VarNameCache cell;
        zone = givenZone(script::runtime::cachedObjectVariable(weapon, cell, "attack_zone"));
    }
    // The class number steps in only when no zone was given; a given zone without a row ends in
    // null.
    const std::int64_t id = zone ? *zone : classValue(weapon);
    for (const rules::PatternRow& row : rules::activeRules().view<rules::PatternRow>())
        if (row.classicId == id) return &row;
    return nullptr;
}

}  // namespace halvren::battle::immunity
