#pragma once

// Soft shadows on the model layer: the casters' triangles rasterised into a
// 512 × 512 mask, reduced to 256 × 256 coverage levels, and the layer darkened
// where the floor under the shadow is not hidden by nearer scene depth. Both
// jobs take their work by an atomic counter on the worker pool.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "world/state/view/camera_projection.h"
#include "world/state/view/model_layer.h"

namespace halvren::render::raster {

inline constexpr std::uint32_t kShadowMaskSide = 512;
inline constexpr std::uint32_t kShadowCoverageSide = 256;
inline constexpr std::uint32_t kShadowTiles = 64;  // 8 × 8 over the logical frame

// Three points in mask cells (the frame maps to 1 .. 511 on both axes).
struct ShadowPoint {
    float x = 0.0f, y = 0.0f;
};
struct ShadowTriangle {
    ShadowPoint p[3];
};

// A tile of the logical frame that a shadow falls on, with the caster's floor height.
struct ShadowTile {
    float floor = 0.0f;
    std::uint8_t set = 0;
};

// The columns of a coverage row that are not 0: first .. last, none when first > last.
struct CoverageSpan {
    std::int32_t first = kShadowCoverageSide;
    std::int32_t last = -1;
};

struct ShadowMaskJob {
    std::uint8_t* mask = nullptr;  // 512 × 512, row-major, 0 or 1
    std::span<const ShadowTriangle> triangles;
    std::atomic<std::int32_t> next_row{0};
    // When given, each band is reduced into its 16 coverage rows once it is
    // done (the same cells as reduceShadowMask), with their spans.
    std::uint8_t* coverage = nullptr;
    CoverageSpan* spans = nullptr;  // 256, with coverage
};

struct TileCorner {
    std::atomic<std::uint64_t> x{0}, y{0};
};

struct ShadowApplyJob {
    world::state::ModelLayer* layer = nullptr;
    const std::uint8_t* coverage = nullptr;  // 256 × 256, 0 to 4
    const ShadowTile* tiles = nullptr;       // 64, row-major
    std::uint64_t item_count = 0;            // (logical height + 7) / 8
    std::atomic<std::uint64_t> next_item{0};
    std::array<TileCorner, kShadowTiles> minima;  // start at (logical width, logical height)
    std::array<TileCorner, kShadowTiles> maxima;  // exclusive; start at (0, 0)
    world::state::CameraProjection camera;
    float strength = 0.0f;
    float bias = 0.0f;
    std::atomic<std::int32_t> lit{0};
    std::atomic<std::int32_t> cut_bg{0};
    // When given, the coverage rows' spans: pixels whose four cells are all 0
    // are passed over unexamined (J would be 0).
    const CoverageSpan* spans = nullptr;
    std::uint8_t columns_ordered = 0;  // the column table's cells never decrease (set by startShadowApply)
};

// 32-row bands of the mask until none is left.
void rasterShadowMask(ShadowMaskJob& job);
void rasterShadowMaskTask(void* job);

// Each 2 × 2 block of the mask summed into one coverage cell.
void reduceShadowMask(const std::uint8_t* mask, std::uint8_t* coverage);
// The same for coverage rows first .. last − 1, with their spans when `spans` is given.
void reduceShadowMaskRows(const std::uint8_t* mask, std::uint8_t* coverage, CoverageSpan* spans, std::uint32_t first,
                          std::uint32_t last);

// The job's counters and corners at their start for the layer.
void startShadowApply(ShadowApplyJob& job, world::state::ModelLayer& layer);

// 8-row strips of the logical frame until none is left.
void applyShadowTiles(ShadowApplyJob& job);
void applyShadowTilesTask(void* job);

}  // namespace halvren::render::raster
