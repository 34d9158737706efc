#pragma once

// The effect steps drawn along lines: beams, ribbons and flame jets, one
// record per segment of the step's aim, and the flame values a jet draws
// its built-in flame with.

#include "classic/object_row_cache.h"
#include "rules/rows/fx_steps.h"
#include "script/runtime/object.h"
#include "world/state/effects/flight_records.h"
#include "world/state/world.h"

namespace halvren::world {

void beamStep(state::World& world, float k, script::runtime::ScriptObject& shooter, const rules::BeamStep& step,
              state::EffectVec3 target);
void ribbonStep(state::World& world, float k, script::runtime::ScriptObject& shooter, const rules::RibbonStep& step,
                state::EffectVec3 target);
void emitterStep(state::World& world, float k, script::runtime::ScriptObject& shooter, const rules::EmitterStep& step,
                 state::EffectVec3 target, script::runtime::ScriptObject* overrideFighter);

// The flame tunables, the fighter's own Setting values first when `key` is given.
state::AttackFlameValues attackFlameValues(const classic::ObjectRowKey* key);

}  // namespace halvren::world
