#pragma once

// The built-in Game rows.

#include "rules/rules.h"

namespace halvren::rules {

// Fills every slot of the built-in record with its kind's built-in rows.
void putBuiltinRuleRows(Rules& rules);

}  // namespace halvren::rules
