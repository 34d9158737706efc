/*
 * Turns the level background's depth samples into the scene depth that sits in the model layer's
 * target. chooseDepthMapping comes first: it sets the mode and mapping in ObjectPassState, which
 * the other steps read. fillSceneDepth then writes every value of the target, so stampDepthSprites
 * must follow it or its samples are overwritten. shadowDepthBias derives an offset from the same
 * mapping. Results that hold for a whole view are kept in the state behind done flags, which this
 * code sets but does not clear.
 */
#include "render/scene/scene_depth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "platform/pieces.h"
#include "data/archive/safe_path.h"
#include "render/scene/sprite_frames.h"
#include "script/runtime/runtime.h"
#include "world/state/view/projected_point.h"
#include "world/state/world.h"
#include "world/view/model_services.h"

namespace halvren::render {

namespace {

using world::state::CameraProjection;
using world::state::Vec3;

// Stands where the background gives no depth. In camera mode larger values lie farther away, so no
// finite depth is beyond it.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Each cache is used with one variable name only; a lookup of another name needs a cache of its
// own.
script::runtime::VarNameCache nearPlaneName, farPlaneName, depthSpriteName;

// A total order with NaN last, so that a sort never sees an inconsistent comparison.
bool lessNaNLast(float a, float b) {
    // A NaN on the left is less than nothing, which also makes two NaNs equal, as std::sort's
    // ordering rules require.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

// {NaN, 2, 1} becomes {1, 2, NaN}, so a median stays a number while numbers fill more than half of
// the list.
void sortResiduals(std::vector<float>& residuals) { std::sort(residuals.begin(), residuals.end(), lessNaNLast); }

// A missing variable and a value of a kind not listed both read as 0, so the caller cannot tell
// them from a stored 0.
float objectFloat(script::runtime::ScriptObject& object, script::runtime::VarNameCache& cache, std::string_view name) {
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, cache, name);
    if (slot == nullptr) return 0.0f;
    switch (slot->value.kind) {
        case script::ValueKind::int_:
        case script::ValueKind::float_:
        case script::ValueKind::bool_:
        case script::ValueKind::string: return script::runtime::valueAsFloat(slot->value);
        default: return 0.0f;
    }
}

// The isometric description's height of a sample.
float isometricHeight(const data::LevelBackground& bg, float v) {
    // Linear in the sample: g0 gives 0 and g1 gives 2 × gscale. The division needs g0 and g1 to
    // differ, which chooseDepthMapping checks before it picks the isometric mode.
    return 2.0f * bg.gscale * (bg.g0 - v) / (bg.g0 - bg.g1);
}

// The camera formula ignores the row, the isometric one ignores the mapping. Any mode but
// isometric takes the camera formula, so callers sort out DepthMode::none first. The tolerance
// moves the background away from the viewer: intercept 100, scale 50, tolerance 1 and sample 32768
// give 101 − 25 = 76.
float mappedDepth(DepthMode mode, const DepthMapping& mapping, const data::LevelBackground& bg, float v,
                  float backgroundRow) {
    if (mode == DepthMode::isometric) return -(backgroundRow + isometricHeight(bg, v) / 1.4121f);
    return mapping.intercept + mapping.tolerance - mapping.scale * v / 65536.0f;
}

// The residuals |d + scale × v / 65536 − intercept| of the valid samples, at most 4096.
std::vector<float> residualsOf(const CameraProjection& camera, std::span<const Vec3> points,
                               const data::DepthBuffer& buffer, float intercept, float scale) {
    std::vector<float> residuals;
    residuals.reserve(std::min(points.size(), kDepthSamplePoints));
    for (const Vec3& p : points) {
        // The limit counts samples kept, not points tried; points that project outside the buffer
        // use none of it.
        if (residuals.size() >= kDepthSamplePoints) break;
        const DepthSample s = sampleDepthBuffer(camera, p, buffer);
        if (s.valid == 0) continue;
        // Zero when the mapping, without its tolerance, meets the projected depth exactly.
        // Intercept 100, scale 50, sample 32768 and depth 77 give |77 + 25 − 100| = 2.
        residuals.push_back(std::fabs(s.depth + scale * static_cast<float>(s.sample) / 65536.0f - intercept));
    }
    return residuals;
}

// The target of the scene depth: fine at factor 1, else coarse; width / factor by height / factor.
struct DepthTarget {
    // Null means there is no usable target, and callers must return before they write. The memory
    // belongs to the layer.
    float* values = nullptr;
    std::uint32_t width = 0, height = 0;
};
DepthTarget depthTargetOf(world::state::ModelLayer& layer) {
    // A scale of 0 counts as 1. The divisions below drop the remainder: width 1922 at factor 4
    // gives 480.
    const std::uint32_t factor = layer.scale != 0 ? layer.scale : 1;
    DepthTarget target;
    target.width = layer.colour.width / factor;
    target.height = layer.colour.height / factor;
    const std::uint64_t count = std::uint64_t{target.width} * target.height;
    world::state::ViewBuffer& buffer = factor == 1 ? layer.depth : layer.downsample;
    // A buffer too small for the whole target is refused outright, so later loops can index by
    // width and height without checking the size again.
    if (buffer.data == nullptr || buffer.bytes / sizeof(float) < count) return {};
    target.values = static_cast<float*>(buffer.data);
    return target;
}

// Bit 0 of disabled alone takes an object out here; other bits are ignored.
bool presentObject(const script::runtime::ScriptObject& object) {
    const world::state::WorldObject* engine = object.engine;
    return engine != nullptr && object.active != 0 && (engine->disabled & 1u) == 0;
}

}  // namespace

DepthSample sampleDepthBuffer(const CameraProjection& camera, Vec3 point, const data::DepthBuffer& buffer) {
    CameraProjection perspective = camera;
    // Set on a copy, so the point is projected as if a camera were present whatever the caller's
    // flag says, and the caller's projection stays unchanged.
    perspective.present = 1;
    const world::state::ProjectedPoint p = world::state::projectWorldPoint(perspective, point);
    // Negated so that distance counts upward, and held at 0.0001 or more. std::max returns its
    // first argument when the comparison is false, so a NaN depth passes through; the residual
    // sorts have to cope with that.
    const float depth = std::max(-p.depth, 0.0001f);
    // Written as a negated "inside" test so that a NaN coordinate fails it too. It must stand
    // before the casts below, since converting a negative or oversized float to an unsigned
    // integer is undefined.
    if (!(p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(buffer.width) && p.y < static_cast<float>(buffer.height)))
        return {};
    const std::uint64_t index = static_cast<std::uint64_t>(p.y) * buffer.width + static_cast<std::uint64_t>(p.x);
    // The sample array may be shorter than width × height; a point past its end is invalid, not
    // read.
    if (index >= buffer.samples.size()) return {};
    return DepthSample{depth, buffer.samples[index], 1};
}

// Fits the line d = c × v + e by least squares, refitting without outliers, and rewrites it as
// intercept − scale × v / 65536. The result stays invalid with fewer than five samples or inliers,
// with samples that fix no line, or with a slope that is not negative.
DepthMapping fitDepthMapping(const CameraProjection& camera, std::span<const Vec3> points,
                             const data::DepthBuffer& buffer) {
    // 1. The valid samples as (v, d) pairs.
    struct Pair {
        double v, d;
    };
    std::vector<Pair> pairs;
    pairs.reserve(std::min(points.size(), kDepthSamplePoints));
    for (const Vec3& p : points) {
        if (pairs.size() >= kDepthSamplePoints) break;
        const DepthSample s = sampleDepthBuffer(camera, p, buffer);
        if (s.valid != 0) pairs.push_back({static_cast<double>(s.sample), static_cast<double>(s.depth)});
    }
    if (pairs.size() < 5) return {};
    // 2. Six rounds of fitting the inliers and dropping what lies three medians away.
    std::vector<std::uint8_t> inlier(pairs.size(), 1);
    std::vector<float> residual(pairs.size(), 0.0f), sorted;
    double c = 0.0, e = 0.0;
    for (int round = 0; round < 6; ++round) {
        double n = 0, sv = 0, sd = 0, svv = 0, svd = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (inlier[i] == 0) continue;
            n += 1;
            sv += pairs[i].v;
            sd += pairs[i].d;
            svv += pairs[i].v * pairs[i].v;
            svd += pairs[i].v * pairs[i].d;
        }
        if (n < 5) return {};
        // This is n² times the variance of the samples. It is zero when all inliers share one
        // sample value, and then no slope can be found.
        const double det = n * svv - sv * sv;
        if (std::fabs(det) < 1e-12) return {};
        c = (n * svd - sv * sd) / det;
        e = (sd - c * sv) / n;
        sorted.clear();
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // Measured for every pair, dropped ones included, so a pair rejected in one round can
            // return once the line has moved closer to it. Only the current inliers enter the
            // median.
            residual[i] = static_cast<float>(std::fabs(pairs[i].d - (c * pairs[i].v + e)));
            if (inlier[i] != 0) sorted.push_back(residual[i]);
        }
        sortResiduals(sorted);
        // Inlier residuals 0.1, 0.1, 0.2, 0.2 and 9 have the median 0.2, so the threshold is about
        // 0.6 and the 9 drops out. The small constant lets rounding errors pass when the median is
        // 0. At least five inliers remain here, so the list is not empty.
        const float threshold = 3.0f * sorted[sorted.size() / 2] + 0.000001f;
        for (std::size_t i = 0; i < pairs.size(); ++i) inlier[i] = residual[i] <= threshold ? 1 : 0;
    }
    // 3. A slope that is not negative is no depth buffer of this camera.
    if (!(c < 0.0)) return {};
    // All pairs count toward the tolerance, outliers too, unlike in mappingTolerance, which takes
    // its percentile from the inliers alone.
    sorted.assign(residual.begin(), residual.end());
    sortResiduals(sorted);
    // The depth covered by 256 sample steps, the least tolerance allowed. A slope of −0.001 gives
    // scale 65.536 and floor 0.256.
    const float floorTolerance = static_cast<float>(-256.0 * c);
    // The 90th percentile: with 50 pairs this is index 45 of the sorted residuals.
    const float at = sorted[(9 * sorted.size()) / 10];
    DepthMapping mapping;
    mapping.intercept = static_cast<float>(e);
    mapping.scale = static_cast<float>(-65536.0 * c);
    mapping.tolerance = std::isnan(at) ? floorTolerance : std::max(floorTolerance, at);
    mapping.valid = 1;
    return mapping;
}

// Takes every second cell of every second row and returns how many points it wrote. Entries of the
// span past that count keep their old contents.
std::size_t walkGridDepthSamples(const world::state::LevelView& view, std::span<Vec3> points) {
    if (view.world == nullptr) return 0;
    const world::state::World& world = *view.world;
    const data::WalkMap& walk = world.geometry.walkMap;
    if (!walk.present || walk.cells.size() < std::uint64_t{walk.width} * walk.height) return 0;
    const CameraProjection& camera = world.projection;
    std::size_t count = 0;
    for (std::uint32_t r = 0; r < walk.height; r += 2)
        for (std::uint32_t c = 0; c < walk.width; c += 2) {
            // Cells are visited row by row, so on a large map the limit cuts off the later rows
            // and not an even share of the map.
            if (count >= points.size() || count >= kDepthSamplePoints) return count;
            const data::WalkCell& cell = walk.cells[std::uint64_t{r} * walk.width + c];
            if ((cell.flags & 1) == 0) continue;
            // The stored value is read as a signed 16-bit height: 65535 becomes −1.
            const float h = static_cast<float>(static_cast<std::int16_t>(cell.value));
            // Cells are 8 background units wide and the point is the cell's centre: column 2 gives
            // x = 20.
            const float x = 8.0f * static_cast<float>(c) + 4.0f, y = 8.0f * static_cast<float>(r) + 4.0f;
            points[count++] = world::state::backgroundToWorldAt(camera, x, y, h);
        }
    return count;
}

// Gives the world-space centres of the grid cells whose value is 0, all at the height centerZ, and
// returns their count.
std::size_t battleGridDepthSamples(const world::state::World& world, std::span<Vec3> points) {
    const data::GridMap& grid = world.geometry.grid;
    if (!grid.present || grid.cells.size() < std::uint64_t{grid.width} * grid.height) return 0;
    const float cs = std::cos(grid.rotation), sn = std::sin(grid.rotation);
    std::size_t count = 0;
    for (std::uint32_t r = 0; r < grid.height; ++r)
        for (std::uint32_t c = 0; c < grid.width; ++c) {
            if (count >= points.size() || count >= kDepthSamplePoints) return count;
            if (grid.cells[std::uint64_t{r} * grid.width + c] != 0) continue;
            // Offsets of the cell's centre along the grid's own axes: column 0 with xSize 10 gives
            // u = 5. The next line turns them by the rotation and adds them to the centre fields.
            const float u = (static_cast<float>(c) + 0.5f) * grid.xSize, v = (static_cast<float>(r) + 0.5f) * grid.ySize;
            points[count++] = Vec3{grid.centerX + u * cs - v * sn, grid.centerY + u * sn + v * cs, grid.centerZ};
        }
    return count;
}

// Valid says only that there is an object. Unset variables read as 0, so a valid span can be 0 or
// negative, and callers must check the sign or take the absolute value. A near_plane of −10 and a
// far_plane of −1000 give 990.
NearFarSpan nearFarSpan(script::runtime::ScriptObject* object) {
    if (object == nullptr) return {};
    return NearFarSpan{objectFloat(*object, nearPlaneName, "near_plane") - objectFloat(*object, farPlaneName, "far_plane"), 1};
}

// Measures how well a given mapping fits the points, without changing it. Fewer than five
// residuals give an invalid result with tolerance 0.
ToleranceResult mappingTolerance(const CameraProjection& camera, std::span<const Vec3> points,
                                 const data::DepthBuffer& buffer, float intercept, float scale) {
    std::vector<float> residuals = residualsOf(camera, points, buffer, intercept, scale);
    if (residuals.size() < 5) return {0.0f, 0};
    sortResiduals(residuals);
    const float threshold = 3.0f * residuals[residuals.size() / 2] + 0.000001f;
    // The list is sorted, so the inliers are its first k entries. A NaN threshold leaves k at 0,
    // and index 0 is used below.
    std::size_t k = 0;
    while (k < residuals.size() && residuals[k] <= threshold) ++k;
    const float floorTolerance = scale * 256.0f / 65536.0f;
    const float at = residuals[std::min((9 * k) / 10, residuals.size() - 1)];
    return {std::isnan(at) ? floorTolerance : std::max(floorTolerance, at), 1};
}

// Tries the sources in a fixed order and takes the first that works; a source that fails falls
// through to the next.
void chooseDepthMapping(const world::state::LevelView& view, ObjectPassState& state) {
    // Reset first, so that each early return leaves the mode at none, which fills the target with
    // infinity.
    state.mode = DepthMode::none;
    state.mapping = {};
    const data::LevelBackground& bg = view.background;
    // 1. No depth wanted, or none to map.
    if (view.no_depth != 0 || !bg.hasDepth || view.world == nullptr) return;
    const world::state::World& world = *view.world;
    const CameraProjection& camera = world.projection;
    // 2. The isometric view has its own description or nothing.
    if (camera.present == 0) {
        // Equal g0 and g1 would make isometricHeight divide by zero, so such a description leaves
        // the mode at none.
        if (bg.hasDepthScale && bg.g0 != bg.g1) state.mode = DepthMode::isometric;
        return;
    }
    // One array per thread, reused by each call instead of filling the stack. Only the first n
    // entries belong to the current step.
    static thread_local std::array<Vec3, kDepthSamplePoints> points;
    // 3. A battle grid is fitted every frame.
    if (world.geometry.grid.present) {
        const std::size_t n = battleGridDepthSamples(world, points);
        const DepthMapping fit = fitDepthMapping(camera, std::span<const Vec3>(points.data(), n), bg.depth);
        if (fit.valid != 0) {
            state.mapping = fit;
            state.mode = DepthMode::camera;
            return;
        }
    }
    // 4. The view description, its tolerance once per view.
    if (bg.hasCamera) {
        const float dx = bg.vx - bg.tx, dy = bg.vy - bg.ty, dz = bg.vz - bg.tz;
        DepthMapping mapping;
        mapping.scale = bg.tl;
        // Sample 0 lies at tl plus the distance between the two points, and 65536 would lie at
        // that distance: tl 300 and distance 500 run from 800 down to 500, before the tolerance is
        // added.
        mapping.intercept = bg.tl + std::sqrt(dx * dx + dy * dy + dz * dz);
        if (state.view_tolerance_done == 0) {
            const std::size_t n = walkGridDepthSamples(view, points);
            state.view_tolerance = mappingTolerance(camera, std::span<const Vec3>(points.data(), n), bg.depth,
                                                    mapping.intercept, mapping.scale)
                                       .tolerance;
            // Set even when too few samples were found; the tolerance is then 0 and stays so until
            // the flag is cleared.
            state.view_tolerance_done = 1;
        }
        mapping.tolerance = state.view_tolerance;
        mapping.valid = 1;
        state.mapping = mapping;
        state.mode = DepthMode::camera;
        return;
    }
    // 5. The walk grid's mapping once per view, the level's near-far span beside it.
    if (state.walk_mapping_done == 0) {
        // Set before the fit, so a failed fit is not repeated each frame.
        state.walk_mapping_done = 1;
        const std::size_t n = walkGridDepthSamples(view, points);
        const std::span<const Vec3> samples(points.data(), n);
        if (world.geometry.walkMap.present) state.walk_mapping = fitDepthMapping(camera, samples, bg.depth);
        const NearFarSpan s = nearFarSpan(world.level_object);
        // The span serves as both intercept and scale, so sample 0 lies at the full span and depth
        // falls toward 0 as the sample grows.
        if (s.valid != 0 && s.value > 0.0f && n > 0) {
            const ToleranceResult t = mappingTolerance(camera, samples, bg.depth, s.value, s.value);
            // The span replaces the fitted mapping unless the fit's tolerance is strictly smaller;
            // a tie goes to the span.
            if (t.valid != 0 && (state.walk_mapping.valid == 0 || !(state.walk_mapping.tolerance < t.tolerance)))
                state.walk_mapping = DepthMapping{s.value, s.value, t.tolerance, 1};
        }
    }
    if (state.walk_mapping.valid != 0) {
        state.mapping = state.walk_mapping;
        state.mode = DepthMode::camera;
        return;
    }
    // Last resort when the samples could support no mapping: the bare span with tolerance 0, read
    // again on each call. Without a positive span the mode stays none.
    const NearFarSpan s = nearFarSpan(world.level_object);
    if (s.valid != 0 && s.value > 0.0f) {
        state.mapping = DepthMapping{s.value, s.value, 0.0f, 1};
        state.mode = DepthMode::camera;
    }
}

// Copies the cached depth when the inputs it checks are unchanged, else converts each sample. Both
// paths split the target into runs of whole rows for the pool.
void fillSceneDepth(world::state::LevelView& view, ObjectPassState& state, float scrollX, float scrollY,
                    platform::WorkerPool* pool) {
    // 1. The target.
    const DepthTarget target = depthTargetOf(view.light_layers);
    if (target.values == nullptr) return;
    const std::uint64_t count = std::uint64_t{target.width} * target.height;
    const data::DepthBuffer& buffer = view.background.depth;
    SceneDepthCache& cache = state.scene_depth;
    const bool finiteScroll = std::isfinite(scrollX) && std::isfinite(scrollY);
    // 2. The cache when nothing it was made from changed.
    const bool sameMapping = state.mode == DepthMode::none ||
                             (cache.samples == buffer.samples.data() && cache.sample_count == buffer.samples.size() &&
                              cache.width == buffer.width && cache.height == buffer.height &&
                              cache.intercept == state.mapping.intercept && cache.scale == state.mapping.scale &&
                              cache.tolerance == state.mapping.tolerance);
    // Rows in pieces of about 256 KiB over the pool: at a factor of 4 the
    // depth is 20 MB, a long serial step of the frame.
    const std::uint32_t rowsPer = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(
        platform::kMemoryPieceBytes / (std::uint64_t{std::max(target.width, 1u)} * sizeof(float)), 1, std::max(target.height, 1u)));
    // Rounded up so that the last rows get a piece. Width 480 is 1920 bytes a row, so 256 KiB
    // holds 136 rows, and height 270 needs 2 pieces.
    const std::uint64_t pieces = (std::uint64_t{target.height} + rowsPer - 1) / rowsPer;
    // The pieces cover separate rows, so workers write to the target without locks. The last piece
    // is cut at the target's height.
    const auto rowsOf = [&](std::uint64_t piece) {
        const auto first = static_cast<std::uint32_t>(piece * rowsPer);
        return std::pair<std::uint32_t, std::uint32_t>{first, std::min(target.height, first + rowsPer)};
    };
    // The sample buffer is recognised by address, count and dimensions, not by its contents. In
    // mode none the samples play no part, so a change of buffer does not spoil the cache.
    if (finiteScroll && cache.valid != 0 && cache.depth.size() == count && cache.scroll_x == scrollX &&
        cache.scroll_y == scrollY && cache.mode == state.mode && sameMapping) {
        platform::runPieces(pool, pieces, [&](std::uint64_t piece) {
            const auto [first, last] = rowsOf(piece);
            const std::uint64_t from = std::uint64_t{first} * target.width, to = std::uint64_t{last} * target.width;
            std::copy(cache.depth.begin() + static_cast<std::ptrdiff_t>(from),
                      cache.depth.begin() + static_cast<std::ptrdiff_t>(to), target.values + from);
        }, platform::kMemoryPiecesPerHelper);
        return;
    }
    // 3. Converted row by row; the scroll is at most ±2^30 as an integer.
    const auto truncated = [](float s) {
        // The cast drops the fraction toward zero. The clamp comes before it because converting a
        // float outside the integer's range is undefined.
        return std::isfinite(s) ? static_cast<std::int64_t>(std::clamp(s, -1073741824.0f, 1073741824.0f)) : 0;
    };
    const std::int64_t sx = truncated(scrollX), sy = truncated(scrollY);
    const data::LevelBackground& bg = view.background;
    // A buffer with fewer samples than its dimensions promise is treated as empty, so every
    // position counts as outside it.
    const bool samples = buffer.samples.size() >= std::uint64_t{buffer.width} * buffer.height;
    const DepthMode mode = state.mode;
    const DepthMapping& mapping = state.mapping;
    platform::runPieces(pool, pieces, [&](std::uint64_t piece) {
        const auto [firstRow, lastRow] = rowsOf(piece);
        for (std::uint32_t i = firstRow; i < lastRow; ++i) {
            float* row = target.values + std::uint64_t{i} * target.width;
            const std::int64_t y = std::int64_t{i} + sy;
            for (std::uint32_t j = 0; j < target.width; ++j) {
                const std::int64_t x = std::int64_t{j} + sx;
                const bool inside = samples && x >= 0 && y >= 0 && x < buffer.width && y < buffer.height;
                const float v = inside ? static_cast<float>(buffer.samples[static_cast<std::uint64_t>(y) * buffer.width +
                                                                           static_cast<std::uint64_t>(x)])
                                       : 0.0f;
                switch (mode) {
                    case DepthMode::none: row[j] = kInfinity; break;
                    case DepthMode::isometric:
                        // Outside the buffer the height is 0 but the row still counts, so
                        // isometric depth goes on past the picture's edge where camera mode gives
                        // infinity.
                        row[j] = -(static_cast<float>(y) + (inside ? isometricHeight(bg, v) : 0.0f) / 1.4121f);
                        break;
                    case DepthMode::camera:
                        row[j] = inside ? mappedDepth(DepthMode::camera, mapping, bg, v, 0.0f) : kInfinity;
                        break;
                }
            }
        }
    }, platform::kMemoryPiecesPerHelper);
    // 4. Kept for the next frame; a scroll that is not finite keeps nothing.
    if (!finiteScroll) {
        cache.valid = 0;
        return;
    }
    (void)withMemoryBoundary([&]() -> Status {
        // Taken before stampDepthSprites runs, so the cache holds the bare background, and copying
        // it back also wipes the last frame's stamps. The status is dropped because the size check
        // below decides whether the cache is usable.
        cache.depth.assign(target.values, target.values + count);
        return {};
    });
    cache.valid = cache.depth.size() == count ? 1 : 0;
    cache.samples = buffer.samples.data();
    cache.sample_count = buffer.samples.size();
    cache.width = buffer.width;
    cache.height = buffer.height;
    cache.intercept = state.mapping.intercept;
    cache.scale = state.mapping.scale;
    cache.tolerance = state.mapping.tolerance;
    cache.mode = state.mode;
    cache.scroll_x = scrollX;
    cache.scroll_y = scrollY;
}

// Writes the samples of each drawn object's depth sprite over the scene depth, through the same
// mapping that fillSceneDepth used.
void stampDepthSprites(world::state::LevelView& view, ObjectPassState& state, float scrollX, float scrollY) {
    if (view.world == nullptr || !view.world->runtime) return;
    const DepthTarget target = depthTargetOf(view.light_layers);
    if (target.values == nullptr) return;
    const auto truncated = [](float s) {
        return std::isfinite(s) ? static_cast<std::int64_t>(std::clamp(s, -1073741824.0f, 1073741824.0f)) : 0;
    };
    // Must truncate as fillSceneDepth does, or the sprites would be off the background by a pixel.
    const std::int64_t sx = truncated(scrollX), sy = truncated(scrollY);
    const auto& objects = view.world->runtime->objects;
    // Stamps replace what is there without comparing depths, so where two overlap, the object
    // earlier in the list wins because it is written last.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        script::runtime::ScriptObject& object = **it;
        using world::state::ObjectKind;
        if (!presentObject(object) || object.engine->drawn != 1 ||
            (object.engine->kind != ObjectKind::anim && object.engine->kind != ObjectKind::active_anim))
            continue;
        const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, depthSpriteName, "depth_sprite");
        if (slot == nullptr || slot->value.kind != script::ValueKind::string) continue;
        const std::string_view name = slot->value.payload.s;
        if (name.empty() || name.size() > 108 || name == "(null)") continue;
        // 1. and 2. The cache, read once per name; a name that leaves the folder is a failed entry.
        const std::string key = text::toLowerAscii(name);
        auto found = state.depth_sprites.find(key);
        if (found == state.depth_sprites.end()) {
            const std::optional<std::string> path = levelSpritePath(view.world->level_name, name, "spz");
            // Nothing is stored here, so such a name is tried again on the next call. A failed
            // read or parse is stored with loaded at 0 and not retried.
            if (!path || path->size() > 256) continue;
            DepthSpriteEntry entry;
            if (data::isSafeRelativePath(name)) {
                if (Result<std::string> bytes = data::readAsset(view.sprite_roots, *path); bytes) {
                    entry.bytes = std::move(*bytes);
                    if (Result<std::vector<data::SpriteFrame>> frames = data::parseSprite(entry.bytes); frames) {
                        entry.frames = std::move(*frames);
                        entry.loaded = 1;
                    } else {
                        entry.bytes.clear();
                    }
                }
            }
            found = state.depth_sprites.emplace(key, std::move(entry)).first;
        }
        const DepthSpriteEntry& entry = found->second;
        if (entry.loaded == 0 || entry.frames.empty()) continue;
        // 3. The frame, negative counting from the end.
        const std::int64_t frames = static_cast<std::int64_t>(entry.frames.size());
        // With 3 frames, value 7 picks frame 1; value −1 leaves the remainder −1, which the next
        // line turns into frame 2.
        std::int64_t f = std::int64_t{world::frameValue(object)} % frames;
        if (f < 0) f += frames;
        const data::SpriteFrame& frame = entry.frames[static_cast<std::size_t>(f)];
        // 4. Raw frames of whole size only, with a mapping.
        if (!frame.raw || state.mode == DepthMode::none) continue;
        // Four leading bytes, then two per pixel: a 10 by 10 frame needs 204 bytes. Checked once
        // here, so the loops below read without bounds tests.
        const std::uint64_t need = 4 + std::uint64_t{frame.width} * frame.height * 2;
        if (frame.data.size() < need) continue;
        // 5. Each sample written where it lands in the target.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data.data()) + 4;
        const std::int64_t px = world::posXValue(object), py = world::posYValue(object);
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            // From background to target coordinates; rows and columns that fall outside the target
            // are skipped one by one, so a sprite may hang over any edge.
            const std::int64_t ty = py + y - sy;
            if (ty < 0 || ty >= target.height) continue;
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                const std::int64_t tx = px + x - sx;
                if (tx < 0 || tx >= target.width) continue;
                const std::uint64_t at = (std::uint64_t{y} * frame.width + x) * 2;
                // Low byte first: the bytes 0x34 and 0x12 give 0x1234, or 4660.
                const float v = static_cast<float>(bytes[at] | (bytes[at + 1] << 8));
                // The row passed on is the background row, not the target row, which matches the
                // scrolled y that fillSceneDepth uses in isometric mode.
                target.values[static_cast<std::uint64_t>(ty) * target.width + static_cast<std::uint64_t>(tx)] =
                    mappedDepth(state.mode, state.mapping, view.background, v, static_cast<float>(py + y));
            }
        }
    }
}

// In camera mode the bias is a small share of the scale plus whatever part of the mapping error
// the tolerance does not cover. It needs the mode and mapping of chooseDepthMapping.
float shadowDepthBias(const world::state::LevelView& view, ObjectPassState& state) {
    if (view.world == nullptr) return 0.0f;
    const world::state::World& world = *view.world;
    if (state.mode == DepthMode::camera) {
        if (state.shadow_residual_done == 0) {
            // The residual is measured on the first call in camera mode and kept, while the scale
            // and tolerance below are read anew on each call.
            state.shadow_residual_done = 1;
            static thread_local std::array<Vec3, kDepthSamplePoints> points;
            const std::size_t n = world.geometry.grid.present ? battleGridDepthSamples(world, points)
                                                              : walkGridDepthSamples(view, points);
            const std::vector<float> residuals =
                residualsOf(world.projection, std::span<const Vec3>(points.data(), n), view.background.depth,
                            state.mapping.intercept, state.mapping.scale);
            // Residuals above twice the tolerance are left out as outliers, and a NaN fails both
            // comparisons. With no residual left the value stays 0.
            float largest = 0.0f;
            for (const float r : residuals)
                if (r <= 2.0f * state.mapping.tolerance && r > largest) largest = r;
            state.shadow_residual = largest;
        }
        // Scale 500, tolerance 2 and residual 3 give 1 + 1 = 2; a residual within the tolerance
        // adds nothing.
        return 0.002f * state.mapping.scale + std::max(state.shadow_residual - state.mapping.tolerance, 0.0f);
    }
    // Outside camera mode the near-far span stands in for the scale. Its sign is dropped here, and
    // without a level object the bias is 0.
    const NearFarSpan s = nearFarSpan(world.level_object);
    return s.valid != 0 ? 0.002f * std::fabs(s.value) : 0.0f;
}

}  // namespace halvren::render
