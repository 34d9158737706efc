#include "render/raster/model_instance.h"

#include <numbers>

#include "render/model_cache.h"
#include "world/view/model_services.h"
#include "world/state/world.h"

namespace halvren::render::raster {

namespace {

// One cache for all objects, handed to each lookup of the name.
script::runtime::VarNameCache visibleName;

}  // namespace

ModelInstance modelInstanceOf(const world::state::LevelView& view, script::runtime::ScriptObject& object,
                              const data::Model& model) {
    ModelInstance instance;
    const script::runtime::VarSlot* angle = script::runtime::angleSlot(object);
    // The instance goes back untouched; valid is set last, once everything else is filled in.
    if (angle == nullptr) return instance;
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    const world::state::WorldObject* record = object.engine;
    const std::array<float, 3> offset = record != nullptr ? record->model_offsets : std::array<float, 3>{};
    instance.x = at.x + offset[0];
    instance.y = at.y + offset[1];
    instance.base = at.z + offset[2];
    // In radians: an angle of pi/2 with no turn from the record gives yaw 0.
    instance.yaw = script::runtime::valueAsFloat(angle->value) - std::numbers::pi_v<float> / 2 +
                   (record != nullptr ? record->angle : 0.0f);
    const script::runtime::ScriptObject* level = view.world != nullptr ? view.world->level_object : nullptr;
    // The factors multiply: 2 for the level, 1.5 for the record and 0.5 for the view give 1.5.
    instance.scale = actorScaleValue(const_cast<script::runtime::ScriptObject*>(level)) *
                     (record != nullptr ? record->scale : 1.0f) * view.model_scale;
    instance.frame = record != nullptr ? world::pickModelClip(*record, model) : 0;
    instance.opacity = 1.0f;
    instance.depth_write = 1;
    instance.valid = 1;
    return instance;
}

script::runtime::VarSlot* visibleSlot(script::runtime::ScriptObject& object) {
    return script::runtime::cachedObjectVariable(object, visibleName, "visible");
}

}  // namespace halvren::render::raster
