#pragma once

// The built-in Game rows.

#include "rules/rules.h"

namespace halvren::rules {

// Fills the attack, weapon, pattern, fighter, hero, game and AI profile
// slots of the built-in record.
void putBuiltinGameRows(Rules& rules);

}  // namespace halvren::rules
