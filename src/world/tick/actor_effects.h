#pragma once

// Morphs and weapon effects the scriptlets start on actors.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "script/runtime/object.h"
#include "world/state/effects/recorded_effects.h"
#include "world/tick/morph.h"
#include "world/state/world.h"

namespace halvren::world {

// A ball of the effect row with the id (1024 when absent) thrown from the
// actor toward the point; it explodes there once it has landed.
Status scriptletWeaponEffect(state::World& world, script::runtime::ScriptObject& actor, state::EffectPoint target,
                             std::optional<std::int32_t> effectId);
// The "blaster" attack effect of kind 2, aimed at the actor's own position.
Status spawnVoltageEffect(state::World& world, script::runtime::ScriptObject& actor);

}  // namespace halvren::world
