#pragma once

// What the built-in effect of a medicine item did, as the world and the battle read it.

#include <cstdint>

#include "rules/rows/hero_rows.h"
#include "world/state/item_kinds.h"

namespace halvren::world::state {

struct MedicineUse {
    std::int32_t heal = 0;   // the item's hp as applied; 0 when nothing was healed
    std::int32_t bonus = 0;  // the healer's extra healing
    rules::MedicineKind kind = rules::MedicineKind::heal;
    bool applied = false;  // the item had a non-zero hp
};

}  // namespace halvren::world::state
