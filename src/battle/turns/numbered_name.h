#pragma once

// Names of objects spawned during a battle: a prefix and a running number.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace halvren::battle {

inline constexpr std::size_t kNumberedNameRoom = 32;

// The prefix and then the number in decimal; NoSpaceLeft beyond 32 bytes.
Result<std::string> numberedName(std::string_view prefix, std::uint32_t number);

}  // namespace halvren::battle
