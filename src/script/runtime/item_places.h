#pragma once

// The `place` values the engine itself gives an item: carried in the
// backpack, or held in the hand.

#include <cstdint>

namespace halvren::script::runtime {

inline constexpr std::int32_t kBackpackPlace = 1;
inline constexpr std::int32_t kHandPlace = 11;

}  // namespace halvren::script::runtime
