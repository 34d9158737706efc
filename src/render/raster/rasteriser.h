#pragma once

// The software triangle rasteriser of the model layer: triangles submitted,
// queued, and filled in 32-row bands on the worker pool.

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/worker_pool.h"
#include "world/state/view/model_layer.h"

namespace halvren::render::raster {

using world::state::LightColour;
using world::state::ModelLayer;
using world::state::QueuedTriangle;
using world::state::RasterMaterial;
using world::state::RasterRect;
using world::state::ScreenVertex;
using world::state::TexCoord;
using world::state::TriangleStyle;

using Vertices = std::array<ScreenVertex, 3>;
using TexCoords = std::array<TexCoord, 3>;
using LightColours = std::array<LightColour, 3>;

inline constexpr std::uint32_t kBandRows = 32;

// Where a thread's band scratch comes from (the page allocator when a job
// names none). A null block is a failed allocation.
struct ScratchAllocator {
    void* (*allocate)(std::uint64_t bytes) = nullptr;
    void (*release)(void* block, std::uint64_t bytes) = nullptr;
};

// The model raster job of a frame, shared by the drawing thread and the
// workers; each takes bands by the counter until none is left.
struct RasterJob {
    ModelLayer* layer = nullptr;
    const QueuedTriangle* triangles = nullptr;
    std::uint64_t count = 0;
    std::uint64_t band_count = 0;  // (height + 31) / 32
    std::atomic<std::uint64_t> next_band{0};
    const ScratchAllocator* scratch = nullptr;
};

// Takes one triangle: bounds it into the dirty rectangles, picks its mip
// level, and queues it (a deferred layer) or fills it at once. A triangle
// off the layer or of no area is dropped.
void submitTriangle(ModelLayer& layer, const Vertices& vertices, const TexCoords& uv, const RasterMaterial& material,
                    const LightColours& light, const TriangleStyle& style);

// Fills the triangle's pixels in rows bandStart .. bandEnd - 1 (the material
// already chosen).
void fillTriangle(ModelLayer& layer, const Vertices& vertices, const TexCoords& uv, const RasterMaterial& material,
                  const LightColours& light, const TriangleStyle& style, std::uint64_t bandStart,
                  std::uint64_t bandEnd);
void fillTriangle(ModelLayer& layer, const QueuedTriangle& triangle, std::uint64_t bandStart, std::uint64_t bandEnd);

// The worker body: bands until the job has none left.
void rasterModelBands(RasterJob& job);
// The pool's entry; the context is the RasterJob.
void rasterModelBandsTask(void* job);

// One raster job over the layer's queue: a copy per worker of the pool, the
// calling thread as well, the group waited for, then the queue emptied.
void runRasterJob(ModelLayer& layer, platform::WorkerPool& pool, const ScratchAllocator* scratch = nullptr);

// Releases the calling thread's band scratch (it is taken again on the next band).
void releaseBandScratch();

// The dissolve value of a pixel, 0 to 1023/1024; the same in every frame.
float dissolveValue(std::uint32_t x, std::uint32_t y);

// Merges (x0, y0, x1, y1) into the rectangle: unsigned minimum of the first
// corner, maximum of the second.
void mergeRect(RasterRect& rect, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);

}  // namespace halvren::render::raster
