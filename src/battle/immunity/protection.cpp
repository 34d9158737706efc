/*
 * Finds the Resist row of a fighter kind, reads resistances and armour class from it, and hands
 * out the kind's stored flag set. Flags live in ProtectionMemory: the leading rows of the rule
 * table use first_entries by row index, other kinds use kept_entries beside a copied row. Asking
 * for a flag set may add a kept row, while the value lookups only read the memory. The returned
 * pointer points into the caller's memory and must not outlive it.
 */
#include "battle/immunity/protection.h"

#include <cstdlib>

#include "base/text.h"
#include "rules/rules.h"
#include "world/state/name_alias.h"

namespace halvren::battle::immunity {

namespace {

using world::state::KeptResistRow;
using world::state::ProtectionMemory;

KeptResistRow keptCopy(const rules::ResistRow& row) {
    KeptResistRow kept;
    kept.name = std::string(row.fighter.name);
    kept.classic_id = row.fighter.id;
    kept.armor = row.armor;
    kept.resist = row.resist;
    return kept;
}

// A row without a name matches by classic id alone. A named row ignores the id and matches the
// object name, or else the class name or an alias of it.
bool rowApplies(const rules::ResistRow& row, const FighterIdentity& identity) {
    if (row.fighter.name.empty()) return static_cast<std::uint32_t>(row.fighter.id) == identity.classicId;
    if (text::equalsNoCase(row.fighter.name, identity.objectName)) return true;
    return !identity.className.empty() && world::state::sameNameOrAlias(row.fighter.name, identity.className);
}

// kept and kept_entries run in parallel: the flags of kept[i] are kept_entries[i].
std::uint16_t* keptEntryById(ProtectionMemory& memory, std::uint32_t classicId) {
    for (std::size_t i = 0; i < memory.kept_count; ++i)
        if (static_cast<std::uint32_t>(memory.kept[i].classic_id) == classicId) return &memory.kept_entries[i];
    return nullptr;
}

// A row already kept under the same id and name is overwritten in place, so its index, and with it
// its flags, stay the same. Once the table is full a new row is dropped.
void keepRow(ProtectionMemory& memory, const rules::ResistRow& row) {
    for (std::size_t i = 0; i < memory.kept_count; ++i) {
        KeptResistRow& kept = memory.kept[i];
        if (kept.classic_id == row.fighter.id && text::equalsNoCase(kept.name, row.fighter.name)) {
            kept = keptCopy(row);
            return;
        }
    }
    if (memory.kept_count < memory.kept.size()) memory.kept[memory.kept_count++] = keptCopy(row);
}

// The row the two value lookups read: the applying row named exactly the object, else findResistRow.
std::optional<KeptResistRow> valueRow(ProtectionMemory& memory, const FighterIdentity& identity) {
    if (!identity.objectName.empty()) {
        const classic::FighterRowSet set = classic::pickResistRows(identity);
        // The pick may also answer a row that names something else, so the name is compared again
        // before the row goes ahead of the kept ones.
        if (set.resist != nullptr && text::equalsNoCase(set.resist->fighter.name, identity.objectName))
            return keptCopy(*set.resist);
    }
    return findResistRow(memory, identity);
}

}  // namespace

std::uint16_t* protectionEntry(ProtectionMemory& memory, const FighterIdentity& identity) {
    if (rules::projectMode()) {
        const auto rows = rules::activeRules().view<rules::ResistRow>();
        // The row index doubles as the index in first_entries, so the scan stops at
        // kFirstResistRows.
        const std::size_t first = std::min(rows.size(), world::state::kFirstResistRows);
        for (std::size_t i = 0; i < first; ++i)
            if (rowApplies(rows[i], identity)) return &memory.first_entries[i];
    } else if (identity.classicId >= 100 && identity.classicId <= 139) {
        const auto rows = rules::builtinRules().view<rules::ResistRow>();
        const std::size_t first = std::min(rows.size(), world::state::kFirstResistRows);
        for (std::size_t i = 0; i < first; ++i)
            if (static_cast<std::uint32_t>(rows[i].fighter.id) == identity.classicId) return &memory.first_entries[i];
    }
    if (std::uint16_t* kept = keptEntryById(memory, identity.classicId)) return kept;
    const classic::FighterRowSet set = classic::pickResistRows(identity);
    // The row is kept first so that the lookup below has an entry to find; with a full table that
    // lookup answers null.
    if (set.resist != nullptr) keepRow(memory, *set.resist);
    return keptEntryById(memory, identity.classicId);
}

std::optional<KeptResistRow> findResistRow(ProtectionMemory& memory, const FighterIdentity& identity) {
    for (std::size_t i = 0; i < memory.kept_count; ++i) {
        const KeptResistRow& kept = memory.kept[i];
        if (static_cast<std::uint32_t>(kept.classic_id) != identity.classicId) continue;
        // An identity without a class name accepts only a kept row without a name, so a named row
        // of the same id is passed over.
        if (identity.className.empty() ? kept.name.empty() : text::equalsNoCase(kept.name, identity.className))
            return kept;
    }
    const classic::FighterRowSet set = classic::pickResistRows({identity.className, {}, identity.classicId});
    if (set.resist != nullptr) return keptCopy(*set.resist);
    return std::nullopt;
}

bool resistRowValue(ProtectionMemory& memory, const FighterIdentity& identity, rules::Resistance resistance) {
    const auto row = valueRow(memory, identity);
    const auto r = static_cast<std::size_t>(resistance);
    // Resistances count from 1 and the row's array from 0, so value 1 reads resist[0]; 0 or a
    // value past the count answers false.
    return row && r >= 1 && r <= rules::resistanceCount && row->resist[r - 1];
}

std::optional<std::int32_t> resistArmorClass(ProtectionMemory& memory, const FighterIdentity& identity) {
    const auto row = valueRow(memory, identity);
    if (!row || row->armor == 0) return std::nullopt;
    // Widening before abs keeps the lowest 32-bit armour in range: -2147483648 gives 2147483647.
    // An armour of -5 gives 4, and 1 gives 0, which is still a value, unlike the empty answer for
    // armour 0.
    return std::abs(static_cast<std::int64_t>(row->armor)) - 1 > 0x7fffffff ? 0x7fffffff
                                                                              : std::int32_t(std::abs(std::int64_t(row->armor)) - 1);
}

bool resistProtectionBit(ProtectionMemory& memory, const FighterIdentity& identity, std::uint32_t bit) {
    // The object name is left out, so objects of one class and id share the flags. Bit 18 reads
    // bit 2.
    const std::uint16_t* entry = protectionEntry(memory, {identity.className, {}, identity.classicId});
    return entry != nullptr && (*entry >> (bit % 16) & 1) != 0;
}

}  // namespace halvren::battle::immunity
