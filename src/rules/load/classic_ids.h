#pragma once

// Numbers the rows that lack a classic id.

#include "rules/rows/dispatch.h"

namespace halvren::rules {

// Numbers the Action, WeaponClass and Pattern rows written without a
// classic id: rows of one class name share a number, new classes follow
// the largest given one. A number past INT32_MAX is not given (the row
// keeps 0, with a warning). Cannot fail.
void assignClassicIds(RulesBuilder& builder);

}  // namespace halvren::rules
