#pragma once

// The weapon class of a class number, from the current rules or the built-in names.

#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/rows/weapon_rows.h"
#include "script/arena.h"

namespace halvren::battle::immunity {

// A whole WeaponClass row when one exists; else only a name and the number.
struct WeaponClass {
    std::string_view name;
    script::Span<std::uint8_t> effects;
    std::int32_t number = 0;
    std::int32_t recharge = 0;
    bool rolls_to_hit = false;
    std::optional<std::uint8_t> effect;
    bool ignites_soaked = false;
    rules::WeaponClassKind kind = rules::WeaponClassKind::plain;
    bool from_row = false;
};

// The first WeaponClass row of the number; else the first Pattern row's
// name; else the built-in name (counted as a fallback in project mode).
WeaponClass lookupWeaponClass(std::int32_t number);

}  // namespace halvren::battle::immunity
