#pragma once

// Numbers written directly in a data block's value, a negation included.

#include <cstdint>
#include <optional>

#include "script/syntax.h"

namespace halvren::core {

std::optional<float> literalAsFloat(const script::ExprNode& node);
// Int literals only: a float literal gives none.
std::optional<std::int32_t> literalAsInt(const script::ExprNode& node);

}  // namespace halvren::core
