#pragma once

// What armour leaves of a strike's damage.

#include <array>
#include <cstdint>

namespace halvren::battle::immunity {

// A hero's armour points are taken off (never below 0); any other fighter
// of armour class 0, 1 or 2 keeps (100 - pct) per cent of the amount, pct
// the weapon's percentage for that class; class 3 or another value keeps
// it all. Products run in 64 bits, saturated to 32.
std::int32_t afterArmor(bool hero, std::int64_t armor, std::int32_t amount, const std::array<std::int32_t, 3>& pcts);

}  // namespace halvren::battle::immunity
