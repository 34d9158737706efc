#include "battle/texts/combat_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "app/config/tuning.h"
#include "battle/texts/combat_text_color.h"
#include "script/runtime/object.h"

namespace halvren::battle {

namespace {

struct KindLook {
    float scale;
    std::uint32_t recordDelay;
    std::uint32_t baseDelay;
};

constexpr std::array<KindLook, 13> kLooks{{
    {0.8f, 0, 0},     // hp_loss
    {0.8f, 0, 0},     // hp_gain
    {0.75f, 0, 0},    // miss
    {0.6f, 40, 40},   // exp_gain
    {0.8f, 75, 75},   // level_gain
    {0.5f, 30, 30},   // prot
    {0.6f, 0, 3},     // skill_gain
    {0.6f, 0, 0},     // out_of_range
    {0.6f, 0, 0},     // no_ammo
    {0.75f, 0, 0},    // critical_hit
    {1.0f, 0, 0},     // counterattack
    {1.5f, 0, 0},     // player_turn
    {1.5f, 0, 0},     // monster_turn
}};

// Callers pass only the defined kinds; anything past them looks like the first.
const KindLook& lookOf(CombatTextKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return kLooks[index < kLooks.size() ? index : 0];
}

constexpr config::TunableKey kRiseStep{"teff_m1_step"};
constexpr config::TunableKey kDescentStep{"teff_m2_step"};

// The ticks of a run of `distance` at `step` per tick, rounded up; a step that
// is no number or not above 0 takes one tick, as the text's own step does.
float ticksFor(float distance, float step) { return step > 0.0f ? std::ceil(distance / step) : 1.0f; }

bool sameSpot(const world::state::TextEffect& a, const world::state::TextEffect& b) { return a.x == b.x && a.y == b.y; }

// The ticks after a text's delay, truncated toward zero and saturated: no
// float reaches the integer conversion out of its range.
std::uint32_t wholeTicks(float ticks) {
    if (!(ticks > 0.0f)) return 0;
    if (ticks >= 4294967040.0f) return 0xFFFFFF00u;
    return static_cast<std::uint32_t>(ticks);
}

}  // namespace

world::state::TextEffect makeCombatText(float x, float y, float z, std::string_view text, CombatTextKind kind) {
    world::state::TextEffect effect;
    effect.x = x;
    effect.y = y;
    effect.z = z;
    const std::size_t kept = std::min(text.size(), world::state::kTextEffectBytes);
    std::copy_n(text.data(), kept, effect.text.data());
    effect.length = static_cast<std::uint8_t>(kept);
    const config::TunableColor colour = combatTextColor(static_cast<std::uint8_t>(kind));
    effect.colour = {colour.red, colour.green, colour.blue};
    const KindLook& look = lookOf(kind);
    effect.scale = look.scale;
    effect.start_delay = look.recordDelay;
    return effect;
}

std::uint32_t textEffectEnd(const world::state::TextEffect& effect) {
    const float m1 = config::tunableFloat(kRiseStep, 0.15f);
    const float m2 = config::tunableFloat(kDescentStep, 0.1f);
    float after = 0.0f;
    switch (effect.phase) {
    case world::state::TextEffectPhase::rising: after = ticksFor(1.0f - effect.progress, m1) + ticksFor(1.0f, m2) + 20.0f; break;
    case world::state::TextEffectPhase::descending: after = ticksFor(effect.progress, m2) + 20.0f; break;
    default: after = std::max(20.0f - effect.elapsed, 0.0f); break;
    }
    return effect.start_delay + wholeTicks(after);
}

Status showCombatText(state::BattleState& battle, script::runtime::ScriptObject& fighter, std::string_view text,
                      CombatTextKind kind) {
    return showCombatText(battle.text_effects, fighter, text, kind);
}

Status showCombatText(std::vector<world::state::TextEffect>& texts, script::runtime::ScriptObject& fighter,
                      std::string_view text, CombatTextKind kind) {
    const script::runtime::Point3 at = script::runtime::positionOf(fighter);
    world::state::TextEffect effect = makeCombatText(at.x, at.y, at.z, text, kind);
    std::uint32_t delay = lookOf(kind).baseDelay;
    for (const world::state::TextEffect& earlier : texts)
        if (sameSpot(earlier, effect) && earlier.start_delay <= delay) delay = std::max(delay, textEffectEnd(earlier));
    effect.start_delay = delay;

    // Those due after the new text go behind it, one by one in their order of start.
    world::state::TextEffect prev = effect;
    std::uint32_t threshold = delay;
    for (;;) {
        world::state::TextEffect* next = nullptr;
        for (world::state::TextEffect& later : texts)
            if (sameSpot(later, effect) && later.start_delay > threshold &&
                (next == nullptr || later.start_delay < next->start_delay))
                next = &later;
        if (next == nullptr) break;
        prev.start_delay = threshold;
        next->start_delay = std::max(next->start_delay, textEffectEnd(prev));
        prev = *next;
        threshold = next->start_delay;
    }
    try {
        texts.push_back(effect);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return {};
}

}  // namespace halvren::battle
