#pragma once

// Whether two object or class names name the same thing.

#include <string_view>

namespace halvren::world::state {

// Whether two object or class names name the same thing: equal ignoring
// ASCII case with equal lengths. Names mapped to one entry of the alias
// table will count too once that table exists.
bool sameNameOrAlias(std::string_view a, std::string_view b);

}  // namespace halvren::world::state
