#pragma once

// The first effect row that matches a weapon and its shooter, or a fighter
// and its weapon, over the rows the extra store gives.

#include <cstdint>

#include "rules/rows/fx_rows.h"

namespace halvren::classic {

// The first row whose weapon is `weapon` and whose shooter is any (0) or
// `shooter`; null when none matches.
const rules::WeaponFxRow* findWeaponFxRow(std::int32_t weapon, std::int32_t shooter);
// The first row whose fighter is `fighter` and whose weapon is any (0) or
// `weapon`; null when none matches.
const rules::FighterFxRow* findFighterFxRow(std::int32_t fighter, std::int32_t weapon);

}  // namespace halvren::classic
