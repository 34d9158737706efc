#pragma once

// The run's model cache over the model source, and the actor scale the scene draws with.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "data/level/effect_descriptor.h"
#include "data/level/model.h"
#include "data/level/model_source.h"
#include "script/runtime/object.h"

namespace halvren::render {

// Reads one effect's descriptor; the source's own reader unless replaced.
using EffectLoader = Result<data::EffectDescriptor> (*)(data::ModelSource* source, std::string_view name);

// Models and effect descriptors by lower-cased name; a null entry is a load
// that failed, not tried again.
struct ModelCache {
    data::ModelSource* source = nullptr;  // borrowed; none: only inserted models
    std::unordered_map<std::string, std::unique_ptr<data::Model>> models;
    std::unordered_map<std::string, std::unique_ptr<data::EffectDescriptor>> effects;
    EffectLoader loadEffect = nullptr;  // none: data::loadEffect over the source
};

// Stores a loaded model under its lower-cased name, replacing one there,
// with its derived data made.
void insertModel(ModelCache& cache, std::string_view name, data::Model model);

// The load modelByName and preloadModel share: the model from the source
// with its base rotation, height range and weld maps; NotFound without a
// source, OutOfMemory, or the load's error.
Result<data::Model> loadFromModelSource(data::ModelSource* source, std::string_view name);

// Names of 1 to 112 bytes; a miss loads once from the source and warns
// "model <name>: <error>" when that fails.
const data::Model* modelByName(ModelCache& cache, std::string_view name);

// The object's `actor_scale` as a float; 0.15 when missing or not above 0.
float actorScaleValue(script::runtime::ScriptObject* object);

// The forms the world's hook takes.
const data::Model* modelByNameOfSource(const void* modelSource, std::string_view name);
// Names of 1 to 112 bytes, lower-cased, not in the cache yet: loaded from the
// source and inserted. A failed load is left out and not remembered.
void preloadModel(ModelCache& cache, std::string_view name);
void preloadModelOfSource(const void* modelSource, std::string_view name);

}  // namespace halvren::render
