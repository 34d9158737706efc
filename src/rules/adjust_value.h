#pragma once

// Evaluates an adjust value: a constant plus tunable terms.

#include <cstdint>

#include "rules/rows/row_call.h"

namespace halvren::rules {

// The constant plus each present term's number (subtracted when negated),
// wrapping at 32 bits. A term's number is its tunable read as an integer (a
// float truncated toward zero and held within the int32 range, 0 when it
// does not fit in 64 bits), or the term's default for a missing name or a
// colour.
std::int32_t evalAdjustValue(const rules::AdjustValue& value);

// A delay's tick count: the constant plus each present term (its tunable
// read as an integer as above, at least 0; subtracted when negated), at
// least 0.
std::int32_t effectDelay(const rules::AdjustValue& value);

}  // namespace halvren::rules
