#pragma once

// The safe keypad: the key under a frame point and what its release types.

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "script/traits.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

namespace halvren::world {

// Keys 0 to 8 type the digits 1 to 9, 9 deletes, 10 types 0, 11 clears.
inline constexpr std::int32_t kSafeDeleteKey = 9;
inline constexpr std::int32_t kSafeZeroKey = 10;
inline constexpr std::int32_t kSafeClearKey = 11;

// The key under a point of the 640 × 480 frame, by the keypad's four
// tunables; none off the keys or when a key's size is 0 or less.
std::optional<std::int32_t> safeKeyAt(float x, float y);

// The press: the key under the point becomes the armed key.
void pressSafeKey(state::SafeScreen& screen, float x, float y);

// The release: a release on the armed key types it. The eighth digit
// closes the keypad and hands the code to the safe's CheckCode and
// Area.OnCode, then queues the box opening of a safe that opens at once.
// Answers whether the release was handled (the router then plays the key sound).
Result<bool> enterSafeCode(state::SafeScreen& screen, state::World& world, float x, float y);

// Area.OnCode of that foundation; a foundation without it stops the program.
const script::TraitMethod& areaOnCodeIn(const script::FoundationTables& foundation);

}  // namespace halvren::world
