#include "render/effects/attack_visuals.h"

namespace halvren::render {

Status drawAttackVisuals(world::state::LevelView&, DrawContext&, const EffectView&, bool) { return {}; }

}  // namespace halvren::render
