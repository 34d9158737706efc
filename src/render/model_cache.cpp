/*
 * Keeps loaded models under lower-cased names and lends out pointers to them. Lookups and preloads
 * share one loading path but treat failure differently: a lookup stores a null entry and warns
 * once, while a preload records nothing, so the next lookup still tries and reports.
 */
#include "render/model_cache.h"

#include "base/error.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "render/raster/model_data.h"
#include "world/view/model_services.h"

namespace halvren::render {

namespace {

constexpr std::size_t kLongestModelName = 112;

}  // namespace

// Replacing an entry destroys the old model, so pointers modelByName returned earlier for that
// name must no longer be used.
void insertModel(ModelCache& cache, std::string_view name, data::Model model) {
    (void)raster::completeModel(model);
    cache.models[text::toLowerAscii(name)] = std::make_unique<data::Model>(std::move(model));
}

Result<data::Model> loadFromModelSource(data::ModelSource* source, std::string_view name) {
    if (source == nullptr) return Error::NotFound;
    return withMemoryBoundary([&]() -> Result<data::Model> {
        HV_TRY_ASSIGN(data::Model model, data::loadModel(*source, name));
        HV_TRY(raster::completeModel(model));
        return model;
    });
}

const data::Model* modelByName(ModelCache& cache, std::string_view name) {
    if (name.empty() || name.size() > kLongestModelName) return nullptr;
    std::string key = text::toLowerAscii(name);
    // A null entry counts as found: the earlier failure is answered with nullptr, without another
    // load or warning.
    if (auto found = cache.models.find(key); found != cache.models.end()) return found->second.get();
    std::unique_ptr<data::Model> loaded;
    if (auto model = loadFromModelSource(cache.source, name)) {
        loaded = std::make_unique<data::Model>(std::move(*model));
    } else {
        logWarningf("model ", name, ": ", errorName(model.error()));
    }
    // The map owns each model through a unique_ptr, so the returned address survives later
    // insertions and rehashing.
    return cache.models.emplace(std::move(key), std::move(loaded)).first->second.get();
}

float actorScaleValue(script::runtime::ScriptObject* object) {
    constexpr float kDefault = 0.15f;
    if (object == nullptr) return kDefault;
    const script::runtime::VarSlot* slot = world::actorScaleSlot(*object);
    if (slot == nullptr) return kDefault;
    const float value = script::runtime::valueAsFloat(slot->value);
    // The comparison is also false for a NaN, which therefore gives the default.
    return value > 0.0f ? value : kDefault;
}

const data::Model* modelByNameOfSource(const void* modelSource, std::string_view name) {
    // The cache fills as it is asked; the World only borrows it.
    return modelByName(*static_cast<ModelCache*>(const_cast<void*>(modelSource)), name);
}

void preloadModel(ModelCache& cache, std::string_view name) {
    if (name.empty() || name.size() > kLongestModelName || cache.source == nullptr) return;
    std::string key = text::toLowerAscii(name);
    if (cache.models.count(key) != 0) return;
    if (auto model = loadFromModelSource(cache.source, name)) {
        cache.models.emplace(std::move(key), std::make_unique<data::Model>(std::move(*model)));
    }
}

void preloadModelOfSource(const void* modelSource, std::string_view name) {
    preloadModel(*static_cast<ModelCache*>(const_cast<void*>(modelSource)), name);
}

}  // namespace halvren::render
