#pragma once

// The scene renderer's models and actor scale as the world's natives reach them.

#include <cstdint>
#include <string_view>

#include "data/level/model.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// Installed by the start-up; the renderer owns the model cache.
struct ModelServices {
    // The cached model of a name from a World's model source; none without one.
    const data::Model* (*modelByName)(const void* modelSource, std::string_view name) = nullptr;
    // An object's `actor_scale` as a float; 0.15 when missing or not above 0.
    float (*actorScaleValue)(script::runtime::ScriptObject* object) = nullptr;
    // Loads a model of that name into the cache ahead of its first use; a
    // failed load is not kept and says nothing.
    void (*preloadModel)(const void* modelSource, std::string_view name) = nullptr;
    // The number of frame images of the effect's descriptor; 1 without one.
    std::uint32_t (*effectFrameCount)(const void* modelSource, std::string_view effect) = nullptr;
};
void setModelServices(const ModelServices& services);
const ModelServices& modelServices();

// The model named by the actor's `meshmorph`; none without a model source.
const data::Model* actorModel(const state::World& world, script::runtime::ScriptObject& actor);
// Every object's `meshmorph` model loaded into the World's model source, so
// the first frame finds them; nothing without a model source.
void preloadObjectModels(state::World& world);
// The model's size; 24 when it is not above 0.
float modelSize(const data::Model& model);
// The level object's actor scale (0.15 without a level object).
float levelActorScale(const state::World& world);
// The first point of that name ignoring case, the empty name finding the
// first unnamed point; none when there is none.
const data::ModelPoint* findModelPoint(const data::Model& model, std::string_view name);
// The clip named like the name (ASCII case-insensitive; the empty name finds
// the first unnamed clip); none when there is none.
const data::ModelClip* findModelClip(const data::Model& model, std::string_view name);
// The clip of the actor's animation: in a project the clip its look's slot
// of that name gives (its stance's entry first, then the default stance 0),
// else the clip of the animation's own name.
const data::ModelClip* lookSlotClip(const state::WorldObject& actor, const data::Model& model);
// The model frame of the actor's animation, 0 without one. Its clip: first +
// whole frames of its time, wrapped while looping, else held at the last;
// mirrored while reversed. A clip the model lacks goes on from the
// remembered one, without looping.
std::uint32_t modelClipFrame(const state::WorldObject& actor, const data::Model& model);
// The frame to draw: in a project, when the actor's clip is not on the model,
// a looping idle of its stance (else of stance 0) that is; else the clip frame.
std::uint32_t pickModelClip(const state::WorldObject& actor, const data::Model& model);
// `frame`, `pos_x` and `pos_y` as ints (0 when missing; a float truncated,
// a text trimmed and parsed, a bool 0 or 1), `frame`'s and `actor_scale`'s
// slots, and `sprite` as text (empty unless it holds text).
std::int32_t frameValue(script::runtime::ScriptObject& object);
std::int32_t posXValue(script::runtime::ScriptObject& object);
std::int32_t posYValue(script::runtime::ScriptObject& object);
script::runtime::VarSlot* frameSlot(script::runtime::ScriptObject& object);
script::runtime::VarSlot* actorScaleSlot(script::runtime::ScriptObject& object);
std::string_view spriteValue(script::runtime::ScriptObject& object);

// A model's origin: offset x and y, then height.
inline float modelOriginX(const data::Model& model) { return model.offset[0]; }
inline float modelOriginY(const data::Model& model) { return model.offset[1]; }
inline float modelOriginHeight(const data::Model& model) { return model.offset[2]; }
// A point's facing.
inline float modelPointAngle(const data::ModelPoint& point) { return point.extra[0]; }

}  // namespace halvren::world
