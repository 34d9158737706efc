#include "world/state/effects/text_effect.h"

#include "app/config/tuning.h"

namespace halvren::world::state {

namespace {
constexpr config::TunableKey kRiseStep{"teff_m1_step"};
constexpr config::TunableKey kDescentStep{"teff_m2_step"};
constexpr config::TunableKey kHoldTicks{"teff_m2_timelen"};
constexpr config::TunableKey kFadeStep{"teff_m3_step"};
}  // namespace

// The progress is the alpha: up to 1, down to 0 (the flash to the colour),
// then, once the hold is over, from 1 down by the fade step. The elapsed
// ticks of the hold and the fade are the rise.
bool stepTextEffect(TextEffect& effect) {
    if (effect.start_delay > 0) {
        --effect.start_delay;
        return true;
    }
    switch (effect.phase) {
    case TextEffectPhase::rising:
        // A step that is not above 0 would hold the text forever: it moves on at once.
        if (const float step = config::tunableFloat(kRiseStep, 0.15f); step > 0.0f) effect.progress += step;
        else effect.progress = 1.0f;
        if (!(effect.progress < 1.0f)) {
            effect.progress = 1.0f;
            effect.phase = TextEffectPhase::descending;
        }
        return true;
    case TextEffectPhase::descending: {
        bool done = true;
        if (const float step = config::tunableFloat(kDescentStep, 0.1f); step > 0.0f) {
            effect.progress -= step;
            done = effect.progress < 0.0f;
        }
        if (done) {
            effect.progress = 0.0f;
            effect.phase = TextEffectPhase::holding;
        }
        return true;
    }
    case TextEffectPhase::holding: {
        effect.elapsed += 1.0f;
        ++effect.hold_ticks;
        const std::int32_t hold = config::tunableInt(kHoldTicks, 30);
        if (hold <= 0 || effect.hold_ticks >= static_cast<std::uint32_t>(hold)) {
            effect.phase = TextEffectPhase::fading;
            effect.progress = 1.0f;
        }
        return true;
    }
    case TextEffectPhase::fading: {
        effect.elapsed += 1.0f;
        const float step = config::tunableFloat(kFadeStep, 0.05f);
        if (!(step > 0.0f)) return false;
        effect.progress -= step;
        return effect.progress > 0.0f;
    }
    }
    return false;
}

}  // namespace halvren::world::state
