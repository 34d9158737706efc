#pragma once

// Where an object's model stands in a frame, and the object variable the scene hides objects by.

#include "data/level/model.h"
#include "render/raster/model_setup.h"
#include "script/runtime/object.h"
#include "world/state/view/level_view.h"

namespace halvren::render::raster {

// The object's placement for drawing its model: its position with the
// animation's offset, its angle less a quarter turn plus the animation's
// turn, the level's actor scale × its own × the view's model scale, and the
// frame the idle fallback picks. All zero (valid 0) without an `angle`.
ModelInstance modelInstanceOf(const world::state::LevelView& view, script::runtime::ScriptObject& object,
                              const data::Model& model);

// The object's `visible` variable; none when it has none, or the name was never interned.
script::runtime::VarSlot* visibleSlot(script::runtime::ScriptObject& object);

}  // namespace halvren::render::raster
