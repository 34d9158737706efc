#pragma once

// A floating text over the field (a damage number, a popup word) and its step.

#include <array>
#include <cstdint>
#include <string_view>

namespace halvren::world::state {

// Phases of a floating text, in the order it goes through them.
enum class TextEffectPhase : std::uint8_t { rising = 0, descending = 1, holding = 2, fading = 3 };

inline constexpr std::size_t kTextEffectBytes = 32;

struct TextEffect {
    float x = 0, y = 0, z = 0;  // the point the text rises from
    float scale = 1.0f;
    std::uint32_t start_delay = 0;  // ticks before it begins to move
    float progress = 0;  // the rise and descent position
    std::uint32_t hold_ticks = 0;
    float elapsed = 0;  // ticks counted in the hold and fade phases
    std::array<char, kTextEffectBytes> text{};
    std::uint8_t length = 0;  // bytes of `text` used
    std::array<std::uint8_t, 3> colour{};
    TextEffectPhase phase = TextEffectPhase::rising;

    std::string_view shown() const { return {text.data(), length}; }
};

// Advances the text by one tick: the start delay counts down, the progress
// rises to 1 and comes back to 0, the text holds, then fades; false once it
// has faded out.
bool stepTextEffect(TextEffect& effect);

}  // namespace halvren::world::state
