/*
 * Holds one process-wide set of function pointers through which the World asks for models, and
 * falls back to null or a fixed number where a pointer is unset. The set is replaced as a whole
 * and read at the time of each call, so it has to be installed before the first lookup that needs
 * a model.
 */
#include "world/model_services.h"

#include "base/text.h"
#include "script/runtime/runtime.h"

namespace halvren::world {

namespace {

ModelServices& services() {
    static ModelServices installed;
    return installed;
}

}  // namespace

void setModelServices(const ModelServices& installed) { services() = installed; }
const ModelServices& modelServices() { return services(); }

const data::Model* actorModel(const state::World& world, script::runtime::ScriptObject& actor) {
    if (world.model_source == nullptr || services().modelByName == nullptr) return nullptr;
    const std::string_view name = script::runtime::meshmorphName(actor);
    return services().modelByName(world.model_source, name);
}

// Asks for the same meshmorph names that actorModel looks up later; empty places in the object
// list are skipped.
void preloadObjectModels(state::World& world) {
    if (world.model_source == nullptr || services().preloadModel == nullptr || !world.runtime) return;
    for (const auto& object : world.runtime->objects) {
        if (object == nullptr) continue;
        services().preloadModel(world.model_source, script::runtime::meshmorphName(*object));
    }
}

// Zero, a negative number and NaN all fail the test and give 24.
float modelSize(const data::Model& model) { return model.value12 > 0.0f ? model.value12 : 24.0f; }

float levelActorScale(const state::World& world) {
    if (services().actorScaleValue == nullptr) return 0.15f;
    return services().actorScaleValue(world.level_object);
}

// An empty name finds just a point that is itself unnamed; among equal names the first wins.
const data::ModelPoint* modelPointNamed(const data::Model& model, std::string_view name) {
    for (const data::ModelPoint& point : model.points)
        if (name.empty() ? point.name.empty() : text::equalsNoCase(point.name, name)) return &point;
    return nullptr;
}

}  // namespace halvren::world
