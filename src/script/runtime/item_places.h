#pragma once

// The `place` values the engine itself gives an item: carried in the
// backpack, held in the hand, or worn as armour.

#include <cstdint>

namespace halvren::script::runtime {

inline constexpr std::int32_t kBackpackPlace = 1;
inline constexpr std::int32_t kHandPlace = 11;
inline constexpr std::int32_t kArmorPlace = 13;

}  // namespace halvren::script::runtime
