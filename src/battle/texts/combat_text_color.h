#pragma once

// The colours of the floating combat text kinds, tunable by key.

#include <cstdint>

#include "app/config/tuning.h"

namespace halvren::battle {

// Combat text kinds 0 to 12; the colour entry of the kind's tunable key when
// the tuning table holds one there, else the kind's default. Kinds past 12
// have none and read as white.
config::TunableColor combatTextColor(std::uint8_t kind);

}  // namespace halvren::battle
