#pragma once

// A fighter kind's Resist row, its resistances and armour class, and what the player was told of them.

#include <cstdint>
#include <optional>

#include "classic/object_row_cache.h"
#include "rules/rows/fighter_rows.h"
#include "world/state/protection_memory.h"

namespace halvren::battle::immunity {

// A fighter kind as these lookups name it: its class name, object name and
// classic id (both names empty outside project mode).
using FighterIdentity = classic::ObjectRowKey;

// The identity's flag set, writable; none for a kind beyond the kept rows.
std::uint16_t* protectionEntry(world::state::ProtectionMemory& memory, const FighterIdentity& identity);
// The kind's Resist row (a kept row, else the row caches' applying row with no object name); none without one.
std::optional<world::state::KeptResistRow> findResistRow(world::state::ProtectionMemory& memory,
                                                         const FighterIdentity& identity);
bool resistRowValue(world::state::ProtectionMemory& memory, const FighterIdentity& identity, rules::Resistance resistance);
// |armor| - 1 when the row's armour is not 0.
std::optional<std::int32_t> resistArmorClass(world::state::ProtectionMemory& memory, const FighterIdentity& identity);
// The bit (modulo 16) of the kind's flag set; false without an entry.
bool resistProtectionBit(world::state::ProtectionMemory& memory, const FighterIdentity& identity, std::uint32_t bit);

}  // namespace halvren::battle::immunity
