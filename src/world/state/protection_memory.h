#pragma once

// Which protections and armour class the player has been told about, per kind of fighter.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/rows/fighter_rows.h"

namespace halvren::world::state {

inline constexpr std::size_t kFirstResistRows = 35;
inline constexpr std::size_t kKeptResistRows = 32;
// The flag set's bit once the armour class text was shown; resistance r is bit 1 << r.
inline constexpr std::uint16_t kArmorShownBit = 0x200;

// A Resist row kept by value: the kinds beyond the rules' first rows.
struct KeptResistRow {
    std::string name;
    std::int32_t classic_id = 0;
    std::int32_t armor = 0;
    rules::ResistFlags resist{};
};

struct ProtectionMemory {
    std::array<KeptResistRow, kKeptResistRows> kept{};
    std::size_t kept_count = 0;
    std::array<std::uint16_t, kFirstResistRows> first_entries{};
    std::array<std::uint16_t, kKeptResistRows> kept_entries{};
};

}  // namespace halvren::world::state
