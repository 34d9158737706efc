#pragma once

// Flights started from a weapon effect row's launch block, and aim points of objects.

#include "classic/object_row_cache.h"
#include "rules/rows/fx_launch.h"
#include "script/runtime/object.h"
#include "world/state/effects/flight_records.h"
#include "world/state/world.h"

namespace halvren::world {

// The world point at the offset (forward, side, up) from the object, turned
// by its `angle` variable and scaled by `s`.
state::EffectVec3 aimPointOf(script::runtime::ScriptObject& object, float s, state::EffectVec3 offset);

// Fills `out` from the caller's default flight `setup` and the row's launch
// block: its flight (the alternate start when `second` is set and the block
// has one), the trail, angle and ball-time tunables (per-fighter first when
// `key` is given), the field settings, the hold links (the shooter becomes
// the holder) and the speeds. Append it with buildGrenadeArc.
void spawnProjectile(state::Projectile& out, state::World& world, script::runtime::ScriptObject* shooter,
                     const rules::FxLaunch& launch, const state::Projectile& setup, bool second,
                     const classic::ObjectRowKey* key);

}  // namespace halvren::world
