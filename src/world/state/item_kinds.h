#pragma once

// The item `kind` values the engine itself acts on.

#include <cstdint>

namespace halvren::world::state {

inline constexpr std::int32_t kAmmoItemKind = 10;
inline constexpr std::int32_t kMedicineItemKind = 20;
inline constexpr std::int32_t kArmorItemKind = 30;

}  // namespace halvren::world::state
