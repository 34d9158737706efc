#pragma once

// A floating text over the field (a damage number, a popup word) and its step.

#include <cstdint>
#include <string>

namespace halvren::world::state {

struct TextEffect {
    std::string text;
    float x = 0, y = 0;
    std::uint32_t ticks = 0;  // ticks shown so far
};

// Advances the text by one tick; false once it has ended.
bool stepTextEffect(TextEffect& effect);

}  // namespace halvren::world::state
