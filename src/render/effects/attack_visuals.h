#pragma once

// The attack visuals drawEffects runs last (beams, ribbons, meshes, trails,
// flights, flame jets); they draw nothing yet.

#include "base/result.h"
#include "render/effects/effect_sprite.h"
#include "render/scene/draw_context.h"
#include "world/state/view/level_view.h"

namespace halvren::render {

Status drawAttackVisuals(world::state::LevelView& view, DrawContext& context, const EffectView& effectView,
                         bool combatLevel);

}  // namespace halvren::render
