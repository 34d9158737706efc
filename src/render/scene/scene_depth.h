#pragma once

// The scene depth the model layer tests against: the background's 16-bit
// depth buffer mapped to camera depth (fitted to the battle or walk grid, or
// from the level's view description), cached per scroll, with the depth
// sprites of objects stamped over it; and the shadows' depth slack.

#include <cstdint>
#include <span>

#include "data/image/depth_buffer.h"
#include "platform/worker_pool.h"
#include "render/scene/object_pass_state.h"
#include "script/runtime/object.h"
#include "world/state/view/camera_projection.h"
#include "world/state/view/level_view.h"

namespace halvren::render {

inline constexpr std::size_t kDepthSamplePoints = 4096;

struct DepthSample {
    float depth = 0.0f;  // at least 0.0001
    std::uint16_t sample = 0;
    std::uint8_t valid = 0;
};

// The buffer's sample under a world point seen through the perspective camera.
DepthSample sampleDepthBuffer(const world::state::CameraProjection& camera, world::state::Vec3 point,
                              const data::DepthBuffer& buffer);

// A line from samples to depths fitted over six rounds of dropping outliers;
// not valid with fewer than 5 samples, a degenerate spread or a slope that is not negative.
DepthMapping fitDepthMapping(const world::state::CameraProjection& camera, std::span<const world::state::Vec3> points,
                             const data::DepthBuffer& buffer);

// Floor points under every second walk cell of every second row that is
// walkable, at most 4096; none without a walk grid.
std::size_t walkGridDepthSamples(const world::state::LevelView& view, std::span<world::state::Vec3> points);

// The battle grid's free cell centres at its height, at most 4096.
std::size_t battleGridDepthSamples(const world::state::World& world, std::span<world::state::Vec3> points);

struct NearFarSpan {
    float value = 0.0f;
    std::uint8_t valid = 0;
};
// `near_plane` − `far_plane` of the object; not valid without one.
NearFarSpan nearFarSpan(script::runtime::ScriptObject* object);

// The tolerance of a mapping over points: the residual at 90 % of those not
// above three times the median, at least scale × 256 / 65536; valid 0 with
// fewer than 5 samples.
struct ToleranceResult {
    float tolerance = 0.0f;
    std::uint8_t valid = 0;
};
ToleranceResult mappingTolerance(const world::state::CameraProjection& camera, std::span<const world::state::Vec3> points,
                                 const data::DepthBuffer& buffer, float intercept, float scale);

// This frame's mapping and mode into the state.
void chooseDepthMapping(const world::state::LevelView& view, ObjectPassState& state);

// The scene depth of the visible window into the layer (fine at factor 1,
// else coarse), from the cache when nothing changed.
void fillSceneDepth(world::state::LevelView& view, ObjectPassState& state, float scrollX, float scrollY,
                    platform::WorkerPool* pool = nullptr);

// Depth sprites of the World's objects, last first, written over the scene depth.
void stampDepthSprites(world::state::LevelView& view, ObjectPassState& state, float scrollX, float scrollY);

// The depth slack of the floor test of the shadows.
float shadowDepthBias(const world::state::LevelView& view, ObjectPassState& state);

}  // namespace halvren::render
