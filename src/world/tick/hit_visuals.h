#pragma once

// The visuals of a landed hit: a blood burst with its red light, or a flare
// burst, each with a blood sound. They only append records to the World;
// the world tick ages them and the scene draws them.

#include <cstdint>

#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

struct ParticleBurstSpec {
    float size = 0;
    float fan = 0;  // radians of the fan of directions
    float vertical_speed = 0, vertical_spread = 0;
    float speed = 0, speed_spread = 0;
    std::uint8_t count = 0;   // at most 160
    std::uint8_t fading = 0;  // bit 0: a flare burst
};

// Nothing for a struck object whose `explosive` is not 0.
void spawnBloodBurst(state::World& world, script::runtime::ScriptObject& struck, script::runtime::ScriptObject& attacker);
void spawnFlareBurst(state::World& world, script::runtime::ScriptObject& struck, script::runtime::ScriptObject& attacker);
// Appends one burst at the origin fanning out toward the attacker, then
// queues one blood sound at the struck object's screen point. Three draws
// per particle, one for the sound.
void emitParticleBurst(state::World& world, script::runtime::ScriptObject& struck, state::EffectVec3 origin, float attackerX,
                       float attackerY, const ParticleBurstSpec& spec);

// The particle count a tunable gives: 0..40, 0..160 in project mode.
std::uint8_t burstCount(std::int32_t value, bool projectMode);

}  // namespace halvren::world
