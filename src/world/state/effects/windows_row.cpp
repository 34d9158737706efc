/*
 * Chooses the row anew on each call, so callers follow a change of the current row.
 */
#include "world/state/effects/windows_row.h"

#include <cstddef>

#include "rules/rows/extra_store.h"
#include "rules/rows/menu_rows.h"

namespace halvren::world::state {

const rules::WindowsRow& windowsRow() {
    if (const auto* row = rules::currentExtraRow<rules::WindowsRow>()) return *row;
    const auto slot = static_cast<std::size_t>(rules::WindowsRow::extraSlot);
    // The cast relies on this slot holding a WindowsRow.
    return *static_cast<const rules::WindowsRow*>(rules::extraBuiltIns().rows[slot]);
}

}  // namespace halvren::world::state
