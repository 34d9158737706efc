#pragma once

// The World's effect list: billboards that play their frames or fade, such
// as explosions. The world tick ages them; the scene draws them.

#include "world/state/world.h"

namespace halvren::world {

// Appends a copy, its frame count first set from the texture's effect
// descriptor when the World has a model source (1 without a descriptor);
// without a source the caller's count stays. Dropped when the list cannot grow.
void addEffect(state::World& world, const state::EffectInstance& effect);

// An explosion at the world point: the rules' explosion texture, half-size
// `explosion_scale` (1.5 times that outside a combat level; in one, 700 × K
// higher), speed half `explosion_speed`, one tick of delay, 20 frames.
void spawnExplosion(state::World& world, state::EffectVec3 point);

}  // namespace halvren::world
