#include "world/state/effects/text_effect.h"

#include "app/config/tuning.h"

namespace halvren::world::state {

namespace {
constexpr config::TunableKey kRiseStep{"teff_m1_step"};
constexpr config::TunableKey kDescentStep{"teff_m2_step"};
constexpr config::TunableKey kHoldTicks{"teff_m2_timelen"};
constexpr config::TunableKey kFadeStep{"teff_m3_step"};
}  // namespace

bool stepTextEffect(TextEffect& effect) {
    switch (effect.phase) {
    case TextEffectPhase::rising:
        if (effect.start_delay > 0) {
            --effect.start_delay;
            return true;
        }
        // A step that is not above 0 would hold the text forever: it moves on at once.
        if (const float step = config::tunableFloat(kRiseStep, 0.15f); step > 0.0f) effect.progress += step;
        else effect.progress = 1.0f;
        if (!(effect.progress < 1.0f)) {
            effect.progress = 1.0f;
            effect.phase = TextEffectPhase::descending;
        }
        return true;
    case TextEffectPhase::descending:
        if (const float step = config::tunableFloat(kDescentStep, 0.1f); step > 0.0f) effect.progress -= step;
        else effect.progress = 0.0f;
        if (!(effect.progress > 0.0f)) {
            effect.progress = 0.0f;
            effect.phase = TextEffectPhase::holding;
        }
        return true;
    case TextEffectPhase::holding: {
        ++effect.hold_ticks;
        effect.elapsed += 1.0f;
        const std::int32_t hold = config::tunableInt(kHoldTicks, 30);
        if (hold <= 0 || effect.hold_ticks >= static_cast<std::uint32_t>(hold)) effect.phase = TextEffectPhase::fading;
        return true;
    }
    case TextEffectPhase::fading: {
        effect.elapsed += 1.0f;
        const float step = config::tunableFloat(kFadeStep, 0.05f);
        const float faded = (effect.elapsed - static_cast<float>(effect.hold_ticks)) * step;
        return step > 0.0f && faded < 1.0f;
    }
    }
    return false;
}

}  // namespace halvren::world::state
