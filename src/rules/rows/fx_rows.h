#pragma once

// The effect rows of weapons and fighters: four (three) step lists each and,
// for a weapon, the projectile launch.

#include <cstdint>
#include <type_traits>

#include "rules/rows/extra_slots.h"
#include "rules/rows/fx_launch.h"
#include "rules/rows/fx_steps.h"
#include "rules/rows/row_spec.h"

namespace halvren::rules {

struct WeaponFxRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::WeaponFx;
    NameOrId id;   // the weapon
    NameOrId who;  // the shooter; 0 and no name: any shooter
    FxStepList pre;
    FxStepList shot;
    FxStepList flash;
    FxStepList hit;
    FxLaunchField launch;
};

struct FighterFxRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::FighterFx;
    NameOrId fighter;
    NameOrId weapon;  // 0 and no name: every weapon
    FxStepList pre;
    FxStepList hit;
    FxStepList second;
};

// The row driver copies rows byte for byte.
static_assert(std::is_trivially_copyable_v<WeaponFxRow> && std::is_trivially_copyable_v<FighterFxRow>);


}  // namespace halvren::rules
