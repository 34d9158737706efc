#pragma once

// Attack and weapon effects the battle asks for, recorded until the scene plays them.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world::state {

struct EffectPoint {
    float x = 0, y = 0, z = 0;
};

// Recorded in the World, by the actor's name, until the scene draws attack effects.
Status recordAttackEffect(World& world, std::string_view actor, std::string_view attack, std::int32_t kind,
                         EffectPoint target);

}  // namespace halvren::world::state
