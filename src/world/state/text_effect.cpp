/*
 * Counts the tick and reports the text ended on every step.
 */
#include "world/state/text_effect.h"

namespace halvren::world::state {

bool stepTextEffect(TextEffect& effect) {
    ++effect.ticks;
    return false;
}

}  // namespace halvren::world::state
