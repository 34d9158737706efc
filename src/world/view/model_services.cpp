#include "world/view/model_services.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/text.h"
#include "rules/project.h"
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

void preloadObjectModels(state::World& world) {
    if (world.model_source == nullptr || services().preloadModel == nullptr || !world.runtime) return;
    for (const auto& object : world.runtime->objects) {
        if (object == nullptr) continue;
        services().preloadModel(world.model_source, script::runtime::meshmorphName(*object));
    }
}

float modelSize(const data::Model& model) { return model.value12 > 0.0f ? model.value12 : 24.0f; }

float levelActorScale(const state::World& world) {
    if (services().actorScaleValue == nullptr) return 0.15f;
    return services().actorScaleValue(world.level_object);
}

const data::ModelPoint* modelPointNamed(const data::Model& model, std::string_view name) {
    for (const data::ModelPoint& point : model.points)
        if (name.empty() ? point.name.empty() : text::equalsNoCase(point.name, name)) return &point;
    return nullptr;
}

const data::ModelClip* findModelClip(const data::Model& model, std::string_view name) {
    for (const data::ModelClip& clip : model.clips)
        if (text::equalsNoCase(clip.name, name)) return &clip;
    return nullptr;
}

const data::ModelClip* pickModelClip(const state::WorldObject& actor, const data::Model& model) {
    if (rules::projectMode()) {
        for (const std::uint8_t stance : {actor.stance, std::uint8_t{0}})
            for (const state::AnimSlot& slot : actor.anim_slots)
                if (slot.stance == stance && text::equalsNoCase(slot.slot, actor.current_animation))
                    if (const data::ModelClip* clip = findModelClip(model, slot.animation)) return clip;
    }
    return findModelClip(model, actor.current_animation);
}

namespace {

// Whole ticks of a time; a negative or non-finite time counts as 0.
std::uint64_t wholeTicks(float time) {
    if (!(time > 0.0f)) return 0;
    return time >= 1.8e19f ? 0 : static_cast<std::uint64_t>(time);
}

}  // namespace

std::optional<std::uint32_t> modelClipFrame(const state::WorldObject& actor, const data::Model& model) {
    const data::ModelClip* clip = pickModelClip(actor, model);
    if (clip == nullptr) return std::nullopt;
    const std::uint32_t first = clip->firstFrame, last = std::max(clip->lastFrame, clip->firstFrame);
    const std::uint64_t span = static_cast<std::uint64_t>(last - first);
    const std::uint64_t t = wholeTicks(actor.anim_clock);
    std::uint32_t frame = first + static_cast<std::uint32_t>(actor.anim_loops != 0 ? t % (span + 1) : std::min(t, span));
    if (actor.hold != 0) frame = first + last - frame;
    return frame;
}

namespace {
script::runtime::VarNameCache frameName, spriteName;
}

script::runtime::VarSlot* frameSlot(script::runtime::ScriptObject& object) {
    return script::runtime::cachedObjectVariable(object, frameName, "frame");
}

std::int32_t frameValue(script::runtime::ScriptObject& object) {
    const script::runtime::VarSlot* slot = frameSlot(object);
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

std::string_view spriteValue(script::runtime::ScriptObject& object) {
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, spriteName, "sprite");
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    return slot->value.payload.s;
}

}  // namespace halvren::world
