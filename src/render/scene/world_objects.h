#pragma once

// The world-objects pass: the model layer of the level view rendered in
// software (depth, models, shadows), cached between unchanged frames,
// uploaded by dirty rectangles and drawn over the scene.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <SDL3/SDL_rect.h>

#include "base/result.h"
#include "platform/worker_pool.h"
#include "render/raster/frame_arena.h"
#include "render/scene/draw_scene.h"
#include "render/scene/object_pass_state.h"
#include "world/state/view/level_view.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace halvren::render {

// Performance-counter ticks of the pass's parts, summed over frames; the run
// loop reads them into its timing display and sets them back to zero.
struct ScenePartTimes {
    std::atomic<std::uint64_t> depth_prep_ticks{0};
    std::atomic<std::uint64_t> shadow_cast_ticks{0};
    std::atomic<std::uint64_t> model_raster_ticks{0};
    std::atomic<std::uint64_t> shadow_apply_ticks{0};
    std::atomic<std::uint64_t> upload_ticks{0};
};
ScenePartTimes& scenePartTimes();

// The pass's state of the view, made on first use.
ObjectPassState& objectPassState(world::state::LevelView& view);
// None before the view's first pass.
const ObjectPassState* findObjectPassState(const world::state::LevelView& view);

// Locks the texture's rectangle and copies rows y0 .. y1 - 1 of the pixels
// (stride in pixels) into it; the rectangle is clipped to the texture. A
// failed lock is logged and Sdl. A large rectangle's rows are copied on the
// pool's workers as well.
Status uploadLayerRect(SDL_Texture* texture, std::span<const std::uint8_t> pixels, std::uint32_t stride,
                       world::state::RasterRect rect, platform::WorkerPool* pool = nullptr);

// The model layer's texture over the whole target (only over `shown` when it
// maps one texel to one pixel: the rest of it is transparent, which blends to
// nothing), then the additive and the screen layer's when they were drawn
// into and exist.
Status redrawObjectLayers(world::state::LevelView& view, SDL_Renderer* renderer, SDL_Texture* modelTexture,
                          const world::state::ModelLayer& layer,
                          std::optional<std::span<const world::state::RasterRect>> shown = std::nullopt);

// A texture's rectangle and where it lands, in render coordinates.
struct LayerPart {
    SDL_FRect source, target;
};
// The parts of a texture of texW × texH texels drawn whole over a viewport
// of viewW × viewH at render scale (sx, sy), clipped to the texture; none
// when the texture does not map one texel to one pixel at a scale of 1, 2 or
// 4 (only those divide every texel coordinate exactly).
std::optional<std::vector<LayerPart>> unscaledParts(std::span<const world::state::RasterRect> rects, float texW,
                                                    float texH, float viewW, float viewH, float sx, float sy);
// The test of unscaledParts, and one rectangle's part (none when it clips to nothing).
bool mapsUnscaled(float texW, float texH, float viewW, float viewH, float sx, float sy);
std::optional<LayerPart> unscaledPart(world::state::RasterRect rect, float texW, float texH, float scale);

// Rectangles merged pairwise into their union until none overlap; the count left.
std::size_t mergeOverlappingRects(std::span<world::state::RasterRect> rects);

// The model raster job over the layer's queue when it is deferred: the
// pool's workers and the calling thread take 32-row bands; the queue is
// emptied after.
void runModelRasterJob(world::state::ModelLayer& layer, platform::WorkerPool* pool);

}  // namespace halvren::render
