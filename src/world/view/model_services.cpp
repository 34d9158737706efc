/*
 * Finds models, clips, points and script variables for world objects and works out which model
 * frame an actor shows. Models and the actor scale come through one program-wide table of function
 * pointers filled by setModelServices; while an entry is null, lookups give no model, preloading
 * does nothing and the scale is 0.15. For drawing, pickModelClip either takes an idle clip or
 * hands over to modelClipFrame, and both rely on lookSlotClip. The actor is only read: its frame
 * follows from its clock, flags and remembered clip.
 */
#include "world/view/model_services.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/text.h"
#include "rules/project.h"
#include "script/runtime/runtime.h"

namespace halvren::world {

namespace {

// Built on first use, so installing does not depend on the order of static construction; every
// pointer starts out null.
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

float modelSize(const data::Model& model) { return model.size > 0.0f ? model.size : 24.0f; }

float levelActorScale(const state::World& world) {
    if (services().actorScaleValue == nullptr) return 0.15f;
    return services().actorScaleValue(world.level_object);
}

const data::ModelPoint* findModelPoint(const data::Model& model, std::string_view name) {
    for (const data::ModelPoint& point : model.points)
        if (name.empty() ? point.name.empty() : text::equalsNoCase(point.name, name)) return &point;
    return nullptr;
}

const data::ModelClip* findModelClip(const data::Model& model, std::string_view name) {
    for (const data::ModelClip& clip : model.clips)
        if (text::equalsNoCase(clip.name, name)) return &clip;
    return nullptr;
}

namespace {

// Whole frames of a time: a negative or non-finite time counts as 0.
std::uint32_t wholeFrames(float time) {
    // Written as a negated test because NaN compares false and would slip past a test for time <=
    // 0 into the cast, which is undefined for it.
    if (!(time > 0.0f)) return 0;
    // 4294967040 is the largest float below 2^32; anything above it, positive infinity included,
    // would overflow the cast and is pinned to the top value.
    return time >= 4294967040.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(time);
}

// The offset of the last frame, not the frame count: 10 to 14 gives 4 for five frames. Bounds in
// the wrong order give 0, as for a single frame.
std::uint32_t spanOf(const data::ModelClip& clip) {
    return clip.lastFrame >= clip.firstFrame ? clip.lastFrame - clip.firstFrame : 0;
}

std::uint32_t mirrored(const data::ModelClip& clip, std::uint32_t frame) { return clip.firstFrame + clip.lastFrame - frame; }

}  // namespace

const data::ModelClip* lookSlotClip(const state::WorldObject& actor, const data::Model& model) {
    if (rules::projectMode()) {
        // A slot whose animation the model lacks does not end the search; later slots and then
        // stance 0 still get their turn.
        for (const std::uint8_t stance : {actor.stance, std::uint8_t{0}})
            for (const state::AnimSlot& slot : actor.anim_slots)
                if (slot.stance == stance && text::equalsNoCase(slot.slot, actor.current_animation))
                    if (const data::ModelClip* clip = findModelClip(model, slot.animation)) return clip;
    }
    return findModelClip(model, actor.current_animation);
}

std::uint32_t modelClipFrame(const state::WorldObject& actor, const data::Model& model) {
    // 1. and 2. The current clip.
    if (model.clips.empty()) return 0;
    if (const data::ModelClip* clip = lookSlotClip(actor, model)) {
        // 3. Looping, or held at its last frame; mirrored while reversed.
        const std::uint32_t t = wholeFrames(actor.anim_clock), span = spanOf(*clip);
        // The modulus is taken in 64 bits because span + 1 would wrap to 0 for a span of
        // 0xFFFFFFFF. For clip 10 to 14 at clock 7.9, looping gives 10 + 7 % 5 = 12 and holding
        // gives 10 + 4 = 14.
        std::uint32_t frame = clip->firstFrame + ((actor.anim_loops & 1) != 0 ? static_cast<std::uint32_t>(
                                                                                    std::uint64_t{t} % (std::uint64_t{span} + 1))
                                                                              : std::min(t, span));
        if ((actor.hold & 1) != 0) frame = mirrored(*clip, frame);
        return frame;
    }
    if (actor.current_animation.empty()) return 0;
    // 4. A clip the model lacks: the remembered one goes on from where it was, without looping.
    const state::LastClip& remembered = actor.last_clip;
    const data::ModelClip* clip = findModelClip(model, remembered.name);
    if (clip == nullptr) return 0;
    const std::uint32_t span = spanOf(*clip);
    float since = remembered.time;
    // A looping clip's time is wrapped once, before the clock is added, and the sum is then held
    // at the end. With clip 10 to 14, a remembered time of 7.5 becomes 2; clock 1 gives frame 13,
    // clock 5 stays at 14.
    if ((remembered.loops & 1) != 0) {
        const float length = static_cast<float>(std::uint64_t{span} + 1);
        const float whole = std::floor(remembered.time);
        since = std::fmod(whole, length);
        // fmod keeps the sign, so -7 over 5 frames gives -2 and is lifted to 3; the second fmod
        // turns a lifted exact 5 back into 0.
        if (whole < 0.0f) since = std::fmod(since + length, length);
    }
    std::uint32_t frame = clip->firstFrame + std::min(wholeFrames(actor.anim_clock + since), span);
    if ((remembered.reverse & 1) != 0) frame = mirrored(*clip, frame);
    return frame;
}

std::uint32_t pickModelClip(const state::WorldObject& actor, const data::Model& model) {
    // 1. Outside a project, without a clip name, or with the clip on the model: the clip frame.
    if (!rules::projectMode() || actor.current_animation.empty() || model.clips.empty() ||
        lookSlotClip(actor, model) != nullptr)
        return modelClipFrame(actor, model);
    // 2. and 3. An idle of the stance, else of stance 0, that the model has.
    const auto idleOf = [&](std::size_t stance) -> const data::ModelClip* {
        // A stance outside the table has no idles, which sends the caller on to stance 0.
        if (stance >= state::kStances) return nullptr;
        const std::size_t count = std::min<std::size_t>(actor.idle_counts[stance], state::kIdlesPerStance);
        for (std::size_t i = 0; i < count; ++i) {
            const state::IdleEntry& entry = actor.idles[stance][i];
            if (entry.long_name != 0) continue;
            if (const data::ModelClip* clip = findModelClip(model, entry.animation)) return clip;
        }
        return nullptr;
    };
    const data::ModelClip* idle = idleOf(actor.stance);
    if (idle == nullptr) idle = idleOf(0);
    // Without an idle either, modelClipFrame tries the remembered clip and else gives 0.
    if (idle == nullptr) return modelClipFrame(actor, model);
    // 4. The idle loops, never reversed.
    const std::uint32_t span = spanOf(*idle);
    return idle->firstFrame +
           static_cast<std::uint32_t>(std::uint64_t{wholeFrames(actor.anim_clock)} % (std::uint64_t{span} + 1));
}

namespace {
// One cache for each variable name, shared by all objects; a cache must stay paired with its own
// name.
script::runtime::VarNameCache frameName, spriteName, posXName, posYName, actorScaleName;

// A missing variable and a stored 0 look the same here; callers that must tell them apart need the
// slot itself.
std::int32_t intOfSlot(const script::runtime::VarSlot* slot) {
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}
}  // namespace

std::int32_t posXValue(script::runtime::ScriptObject& object) {
    return intOfSlot(script::runtime::cachedObjectVariable(object, posXName, "pos_x"));
}

std::int32_t posYValue(script::runtime::ScriptObject& object) {
    return intOfSlot(script::runtime::cachedObjectVariable(object, posYName, "pos_y"));
}

script::runtime::VarSlot* actorScaleSlot(script::runtime::ScriptObject& object) {
    return script::runtime::cachedObjectVariable(object, actorScaleName, "actor_scale");
}

script::runtime::VarSlot* frameSlot(script::runtime::ScriptObject& object) {
    return script::runtime::cachedObjectVariable(object, frameName, "frame");
}

std::int32_t frameValue(script::runtime::ScriptObject& object) { return intOfSlot(frameSlot(object)); }

std::string_view spriteValue(script::runtime::ScriptObject& object) {
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, spriteName, "sprite");
    // The kind is tested first because the payload is text only for a string value.
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    return slot->value.payload.s;
}

}  // namespace halvren::world
