#pragma once

// Actor animation: starting animations by name, idles, turning, and the
// per-tick animator with its walker.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/level/model.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// Starts the animation of that (already resolved) name; the previous frame
// is kept in the record.
void playActorAnim(state::World& world, script::runtime::ScriptObject& actor, std::string_view animation, std::int32_t loop,
                   std::int32_t blocking);

// The actor's own animation for a requested name: with Vardun's data a
// classic state name matches its equivalents; the request when nothing does.
std::string resolveAnimName(const state::WorldObject& actor, std::string_view name);

// Stops the actor's walk, and starts its idle when it was walking.
void resetActorRoute(state::World& world, script::runtime::ScriptObject& actor);

// Plays the forced idle, or a weighted idle of the current stance.
void startIdleAnim(state::World& world, script::runtime::ScriptObject& actor);

// Turns the object's angle a step (its turn_speed, 0.1 without one) toward
// the target; the angle still to turn, 0 once there.
float turnTowards(script::runtime::ScriptObject& object, float target);

// One tick of the actor's animation, fades, turn and walk. Without a model
// no clip ends and no frame is taken.
void animateActor(state::World& world, script::runtime::ScriptObject& object, const data::Model* model, float scale);

// ASCII case-insensitive; an empty name matches an empty entry.
bool isAnimInList(const std::vector<std::string_view>& names, std::string_view name);
const data::ModelClip* findClip(const std::vector<data::ModelClip>& clips, std::string_view name);

// Moves and turns the object by the root transforms' change from the first
// to the last frame, and keeps it as the animation's root motion.
void applyRootMotion(state::WorldObject& actor, script::runtime::ScriptObject& object, const data::Model& model,
                     std::uint32_t firstFrame, std::uint32_t lastFrame, float scale);

// The frame of the actor's animation on the model's clip of that name; -1
// without such a clip.
std::int32_t clipFrameOf(const state::WorldObject& actor, const data::Model& model);

// A level sprite's id by name (cached lower-cased); 0 for a name over 256
// bytes or without a resolver.
std::uint32_t levelSpriteId(state::World& world, std::string_view name);

struct PointPosition {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool valid = false;
};
// The world position of the named point of the object's meshmorph model in
// its current frame.
PointPosition meshmorphPointPosition(const state::World& world, script::runtime::ScriptObject& object,
                                     std::string_view point);

// The model-space shift (x, y up, z) turned into world axes by angle t.
struct WorldShift {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
WorldShift turnModelShift(float x, float y, float z, float t);

// The object's `angle` variable as a float (0 when missing).
float angleValueOf(script::runtime::ScriptObject& object);

}  // namespace halvren::world
