#pragma once

// Running the effect steps of weapon and fighter effect rows: each step
// leaves a record in a list of the World (an attachment, a billboard, an
// explosion, a light flash, a beam, a delayed sound, the shake counter, a
// flame jet, a ribbon, a mesh effect or a cloud), which the world tick ages
// and the scene draws. The battle reaches these through the engine services.

#include <cstdint>

#include "rules/rows/fx_steps.h"
#include "script/runtime/object.h"
#include "world/state/effects/flight_records.h"
#include "world/state/effects/weapon_effect_records.h"
#include "world/state/world.h"

namespace halvren::world {

// The flash steps of the flash id's row, the shot's sound, then the hit
// steps of the hit id's row, for the shooter at the target point.
void startWeaponEffect(state::World& world, script::runtime::ScriptObject& shooter,
                       const state::WeaponEffectRequest& request, state::EffectVec3 target);
// startWeaponEffect with one effect id for flash, launch and hit, no sound
// of its own and no override fighter.
void fireWeaponEffect(state::World& world, script::runtime::ScriptObject& shooter, std::int32_t effect,
                      state::EffectVec3 target);
// Runs the steps in order. A list that cannot grow drops its record; the
// other steps still run.
void spawnAttackEffect(state::World& world, script::runtime::ScriptObject& shooter, rules::FxStepList steps,
                       state::EffectVec3 target, script::runtime::ScriptObject* overrideFighter);

}  // namespace halvren::world
