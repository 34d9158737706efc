#pragma once

// The attack visuals drawEffects runs last: beams, ribbons, meshes, trails,
// flights (models, rockets and nozzle flames), flight sprites and balls, and
// flame jets. On a combat level the trails and the flight sprites and balls
// go to the model layer instead.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "data/level/model.h"
#include "render/effects/effect_sprite.h"
#include "render/raster/model_setup.h"
#include "render/model_cache.h"
#include "render/scene/draw_context.h"
#include "world/state/effects/flight_records.h"
#include "world/state/view/level_view.h"

namespace halvren::render {

Status drawAttackVisuals(world::state::LevelView& view, DrawContext& context, const EffectView& effectView,
                         bool combatLevel);

// What drawSegment colours with.
struct SegmentStyle {
    DrawContext* context = nullptr;
    const EffectView* view = nullptr;
    MaterialColour colour;
};

// One textured quad from p0 to p1, w its ground-plane half-width vector;
// a camera-facing segment turns its width toward the eye instead.
struct Segment {
    std::string_view texture;
    std::uint32_t frame = 0;
    EffectVec3 p0, p1;
    std::array<float, 2> w{};
    bool facing = false;
    float half_width = 0;
    float u0 = 0, u1 = 1;
};

// Drawn with the add mode; the texture's own mode is put back after it.
void drawSegment(const SegmentStyle& style, const Segment& segment);

// The rules' attachment model drawn with an effect texture's frame for its
// own, at frame 0 of its own bones, turned toward `direction` and rolled by
// `roll` about its own x axis, its vertices white, each mesh's triangles in
// one call with the context blend of the index. OutOfMemory when the frame
// arena is out; a missing texture or model draws nothing.
Status drawTexturedModel(DrawContext& context, const EffectView& view, std::string_view texture, std::uint32_t frame,
                         EffectVec3 point, EffectVec3 direction, float roll, float scale, std::uint8_t blendIndex);

// A model-space point placed as the model is drawn: base rotation and
// offset, the unit (size, else 24) × the instance's scale, height as world
// z, the ground turned by the yaw.
EffectVec3 placedModelPoint(const data::Model& model, const raster::ModelInstance& instance, std::array<float, 3> p);

// The world position of a named point of the object's model as drawn this frame.
std::optional<EffectVec3> objectModelPoint(world::state::LevelView& view, ModelCache& cache,
                                           script::runtime::ScriptObject& object, std::string_view point);

// The jitter of a flame-jet particle: MurmurHash2 of the clock, jet and particle.
std::uint32_t flameParticleHash(std::uint64_t clock, std::uint64_t jet, std::uint64_t particle);

// A billboard beam's steps n (it draws n + 1 sprites): its length over
// its half-width, at least 1 and at most 200.
std::uint32_t billboardBeamSteps(float length, float half);

// The built-in flame's half-size in pixels at a particle's age, and its
// colour (0 to 1): the second colour at birth, the first at the end of life.
float builtinFlameHalfSize(std::uint32_t age, const world::state::AttackFlameValues& values);
std::array<float, 3> builtinFlameColour(std::uint32_t age, std::uint32_t life, const world::state::AttackFlameValues& values);

// The segment's width factor by its place r from the end: 1 beyond the
// taper count, else 1 − (count + 1 − r) × rate, at least 0.1.
float ribbonTaper(std::uint32_t r, std::uint32_t count, float rate);

}  // namespace halvren::render
