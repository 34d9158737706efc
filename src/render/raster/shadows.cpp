/*
 * Draws projected shadow triangles into a square mask, reduces that mask to a coarser coverage
 * grid, and darkens the layer's pixels where the grid shows a shadow on visible floor. Both stages
 * can run on several threads at once: a thread claims a band or strip through an atomic counter in
 * the job and writes the rows it claimed. The coverage grid and its row spans link the stages, so
 * the mask stage must be finished before the apply stage reads them. startShadowApply has to run
 * before applyShadowTiles, which relies on the counters and rectangles it resets.
 */
#include "render/raster/shadows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace halvren::render::raster {

namespace {

using world::state::LightTableEntry;
using world::state::ModelLayer;

// Compares false with everything, so a pixel that gets this depth fails the hidden-floor test and
// is shaded.
constexpr float kShadowNaN = std::numeric_limits<float>::quiet_NaN();

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));

// Clamps before the cast, because converting an out-of-range double to an integer is undefined;
// NaN becomes lo. The box code passes 0..side for a first cell and -1..side - 1 for a last one, so
// a box off the left gives 0 and -1, one off the right gives side and side - 1, and both read as
// empty.
std::int64_t clampCell(double v, std::int64_t lo, std::int64_t hi) {
    if (std::isnan(v)) return lo;
    return static_cast<std::int64_t>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
}

// Lowers the value to the candidate unless it is already as low. A failed exchange reloads seen,
// so the loop compares again with what another thread stored and cannot overwrite a smaller value.
void fetchMin(std::atomic<std::uint64_t>& value, std::uint64_t candidate) {
    std::uint64_t seen = value.load();
    while (candidate < seen && !value.compare_exchange_weak(seen, candidate)) {
    }
}
// The mirror of fetchMin: gives up as soon as the stored value is at least the candidate.
void fetchMax(std::atomic<std::uint64_t>& value, std::uint64_t candidate) {
    std::uint64_t seen = value.load();
    while (candidate > seen && !value.compare_exchange_weak(seen, candidate)) {
    }
}

// The scene depth at a physical pixel: fine, else the coarse cell when the fine one is NaN.
float sceneDepthAt(const ModelLayer& layer, std::uint32_t x, std::uint32_t y, bool& fineNaN) {
    // Widened to 64 bits before the multiplication, so a large layer does not wrap the index.
    const std::uint64_t index = std::uint64_t{y} * layer.colour.width + x;
    const float fine = static_cast<const float*>(layer.depth.data)[index];
    fineNaN = std::isnan(fine);
    if (!fineNaN || (layer.downsample_on & 1) == 0 || layer.downsample.data == nullptr || layer.downsample_factor == 0)
        return fine;
    // One coarse cell covers a factor by factor block: at factor 4, pixel (10, 5) reads cell (2,
    // 1).
    const std::uint64_t cell =
        std::uint64_t{y / layer.downsample_factor} * layer.downsample_width + x / layer.downsample_factor;
    return cell < layer.downsample.bytes / sizeof(float) ? static_cast<const float*>(layer.downsample.data)[cell] : kShadowNaN;
}

// The cells of a triangle's row, found in double precision with the
// tolerance of the single-precision test, so that no cell the test sets
// falls outside. The test's three sums are linear in the cell's x:
// s·d = Ks + Ms·x, u·d = Ku + Mu·x, (s + u)·d = Kw + Mw·x.
struct CellSpans {
    // sign and absD split d so that the bounds can be stated for a positive d. tolerance is in the
    // units of the sums multiplied by d, not in cells.
    double ax, ay, bx, by, cx, cy, sign, absD, tolerance;

    // Narrows from..to to the cells of row qy that may pass the test. Returns false for an empty
    // row and then leaves both arguments as they were.
    bool rowSpan(float qy, std::int64_t& from, std::int64_t& to) const {
        const double y = qy;
        double lo = static_cast<double>(from) + 0.5, hi = static_cast<double>(to) + 0.5;
        // Each sum, turned to the sign of d, within [floor, ceiling].
        const auto bound = [&](double k, double m, double floor, double ceiling) {
            k *= sign;
            m *= sign;
            // With no slope the sum is the same along the whole row, so the row is either kept or
            // emptied. Later bounds can raise lo or lower hi but not the reverse, so an emptied
            // row stays empty.
            if (m == 0.0) {
                if (k < floor || k > ceiling) hi = lo - 1.0;
                return;
            }
            // Solves floor <= k + m·x <= ceiling for x. With floor 0 and no ceiling, k = -10 and m
            // = 2 give x >= 5; k = 10 and m = -2 give x <= 5, where the negative slope reverses
            // the ends and the swap restores them.
            double a = (floor - k) / m, b = (ceiling - k) / m;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        };
        const double infinite = std::numeric_limits<double>::infinity();
        // The x·y terms cancel when the products are multiplied out, which leaves each sum linear
        // in x. The three calls stand for s >= 0, u >= 0 and s + u <= 1, each scaled by |d|.
        bound(bx * (cy - y) - cx * (by - y), by - cy, -tolerance, infinite);
        bound(cx * (ay - y) - ax * (cy - y), cy - ay, -tolerance, infinite);
        bound(bx * (cy - y) - cx * (by - y) + cx * (ay - y) - ax * (cy - y), by - ay, -infinite, absD + tolerance);
        // Also false for NaN. Past this point lo and hi lie between the first and last centres
        // passed in, so the casts below are in range even though some bounds were infinite.
        if (!(lo <= hi)) return false;
        // Cell x has its centre at x + 0.5; one cell more on each side.
        from = std::max(from, static_cast<std::int64_t>(std::floor(lo - 0.5)) - 1);
        // For hi = 7.2 the last centre inside is 6.5, cell 6; this gives ceil(6.7) + 1 = 8, which
        // errs on the wide side. Extra cells cost time but change nothing, as each still takes the
        // exact test.
        to = std::min(to, static_cast<std::int64_t>(std::ceil(hi - 0.5)) + 1);
        return from <= to;
    }
};

// d must be the single-precision value the cell test divides by, so that the sign and size used
// here agree with that test.
CellSpans cellSpansOf(const ShadowTriangle& t, float d) {
    CellSpans spans{t.p[0].x, t.p[0].y, t.p[1].x, t.p[1].y, t.p[2].x, t.p[2].y, d < 0.0f ? -1.0 : 1.0,
                    std::fabs(static_cast<double>(d)), 0.0};
    // The single-precision sums err by a few units in the last place of
    // their largest products; far more room than that is kept.
    const double side = kShadowMaskSide;
    // side is added because the cell's own coordinate, up to side, enters the differences along
    // with the vertices.
    const double reach = std::max({std::fabs(spans.ax), std::fabs(spans.bx), std::fabs(spans.cx)}) + side;
    const double height = std::max({std::fabs(spans.ay), std::fabs(spans.by), std::fabs(spans.cy)}) + side;
    // With reach and height 1000 and absD 10000 this is 1e-5 · 4010000 + 0.001 = 40.101. The
    // constant term keeps some room for tiny triangles.
    spans.tolerance = 1e-5 * (4.0 * reach * height + spans.absD) + 1e-3;
    return spans;
}

}  // namespace

// Cells are set and not cleared here, so the mask has to be zeroed and next_row put back to 0
// before a job starts. Several threads may run this on one job, since fetch_add gives each a
// different band.
void rasterShadowMask(ShadowMaskJob& job) {
    constexpr std::int32_t side = kShadowMaskSide;
    for (;;) {
        // 1. A band of 32 rows.
        const std::int32_t r = job.next_row.fetch_add(32);
        if (r > side - 1) return;
        for (const ShadowTriangle& t : job.triangles) {
            const float minX = std::min({t.p[0].x, t.p[1].x, t.p[2].x}), maxX = std::max({t.p[0].x, t.p[1].x, t.p[2].x});
            const float minY = std::min({t.p[0].y, t.p[1].y, t.p[2].y}), maxY = std::max({t.p[0].y, t.p[1].y, t.p[2].y});
            // 2. Triangles away from the band.
            if (static_cast<float>(r - 1) > maxY || minY > static_cast<float>(r + 33)) continue;
            // 3. The box in the band.
            const std::int64_t x0 = clampCell(std::floor(minX), 0, side), x1 = clampCell(std::ceil(maxX), -1, side - 1);
            const std::int64_t y0 = std::max<std::int64_t>(clampCell(std::floor(minY), 0, side), r);
            // Clipping to the band keeps a thread's writes inside the rows it claimed; the
            // triangle's other rows are filled by whoever takes those bands.
            const std::int64_t y1 = std::min<std::int64_t>(clampCell(std::ceil(maxY), -1, side - 1), r + 31);
            if (x0 > x1 || y0 > y1) continue;
            // 4. Degenerate ones.
            const float ax = t.p[0].x, ay = t.p[0].y, bx = t.p[1].x, by = t.p[1].y, cx = t.p[2].x, cy = t.p[2].y;
            const float d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
            // d is twice the signed area. The negated comparison drops NaN as well as areas too
            // small to divide by. Either winding is accepted, since the sums and d change sign
            // together.
            if (!(std::fabs(d) >= 1e-6f)) continue;
            // 5. Cell centres inside, edges included; cells are only ever set.
            // Each row tests only the cells of its span, widened past any
            // rounding, so the cells set are those of the whole box.
            const CellSpans spans = cellSpansOf(t, d);
            for (std::int64_t y = y0; y <= y1; ++y) {
                std::uint8_t* row = job.mask + y * side;
                const float qy = static_cast<float>(y) + 0.5f;
                // Reset for each row, because rowSpan narrows them in place.
                std::int64_t from = x0, to = x1;
                if (!spans.rowSpan(qy, from, to)) continue;
                std::int64_t x = from;
                // Four cells at once, each by the same operations as alone;
                // four set already (another triangle of the model) stay so.
                for (; x + 3 <= to; x += 4) {
                    std::uint32_t four = 0;
                    std::memcpy(&four, row + x, 4);
                    // The pattern is four bytes of 1, so it reads the same in either byte order.
                    if (four == 0x01010101u) continue;
                    const Lanes qx = Lanes{static_cast<float>(x), static_cast<float>(x + 1), static_cast<float>(x + 2),
                                           static_cast<float>(x + 3)} +
                                     0.5f;
                    // s and u are the weights of the first and second vertex, and 1 - s - u that
                    // of the third. For (0,0), (4,0), (0,4), d is 16: the centre (0.5, 0.5) gives
                    // s = 0.75 and u = 0.125 and is set; (2.5, 1.5) lies on an edge with s = 0 and
                    // u = 0.625 and is set too.
                    const Lanes s = ((bx - qx) * (cy - qy) - (cx - qx) * (by - qy)) / d;
                    const Lanes u = ((cx - qx) * (ay - qy) - (ax - qx) * (cy - qy)) / d;
                    const LaneMask in = (s >= 0.0f) & (u >= 0.0f) & (u <= 1.0f - s);
                    // A true lane is -1, so the mask with 1 turns it into the cell value 1; the OR
                    // keeps cells set earlier.
                    for (int k = 0; k < 4; ++k) row[x + k] |= static_cast<std::uint8_t>(in[k] & 1);
                }
                // The last one to three cells of the span, where a group of four would run past
                // to.
                for (; x <= to; ++x) {
                    const float qx = static_cast<float>(x) + 0.5f;
                    const float s = ((bx - qx) * (cy - qy) - (cx - qx) * (by - qy)) / d;
                    const float u = ((cx - qx) * (ay - qy) - (ax - qx) * (cy - qy)) / d;
                    if (s >= 0.0f && u >= 0.0f && u <= 1.0f - s) row[x] = 1;
                }
            }
        }
        // The band's rows are final: its coverage rows need no other band.
        if (job.coverage != nullptr)
            reduceShadowMaskRows(job.mask, job.coverage, job.spans, static_cast<std::uint32_t>(r) / 2,
                                 std::min<std::uint32_t>(static_cast<std::uint32_t>(r) / 2 + 16, kShadowCoverageSide));
    }
}

void rasterShadowMaskTask(void* job) { rasterShadowMask(*static_cast<ShadowMaskJob*>(job)); }

// Coverage row i reads mask rows 2i and 2i + 1 and no others, which is why a finished band can be
// reduced alone: mask rows 64..95 give coverage rows 32..47.
void reduceShadowMaskRows(const std::uint8_t* mask, std::uint8_t* coverage, CoverageSpan* spans, std::uint32_t first,
                          std::uint32_t last) {
    for (std::uint32_t i = first; i < last && i < kShadowCoverageSide; ++i) {
        CoverageSpan span;
        for (std::uint32_t j = 0; j < kShadowCoverageSide; ++j) {
            const std::uint8_t* top = mask + (2 * i) * kShadowMaskSide + 2 * j;
            const std::uint8_t* bottom = top + kShadowMaskSide;
            // Mask cells are 0 or 1, so the sum is 0 to 4, the number of set cells in the 2 by 2
            // block.
            const auto sum = static_cast<std::uint8_t>(top[0] + top[1] + bottom[0] + bottom[1]);
            coverage[i * kShadowCoverageSide + j] = sum;
            if (sum != 0) {
                span.first = std::min(span.first, static_cast<std::int32_t>(j));
                span.last = static_cast<std::int32_t>(j);
            }
        }
        // A row without coverage stores the span's default values; applyShadowTiles skips a row
        // when the joined first exceeds the joined last.
        if (spans != nullptr) spans[i] = span;
    }
}

// Reduces the whole grid in one call and records no spans.
void reduceShadowMask(const std::uint8_t* mask, std::uint8_t* coverage) {
    reduceShadowMaskRows(mask, coverage, nullptr, 0, kShadowCoverageSide);
}

// Call it before any thread enters applyShadowTiles. The camera, tiles, coverage, spans, bias and
// strength are not touched here and must be set by the caller.
void startShadowApply(ShadowApplyJob& job, ModelLayer& layer) {
    const std::uint32_t factor = layer.scale != 0 ? layer.scale : 1;
    const std::uint64_t wl = layer.colour.width / factor, hl = layer.colour.height / factor;
    job.layer = &layer;
    // Rounded up so that a short last strip is included: 270 logical rows make 34 strips, the last
    // of 6 rows.
    job.item_count = (hl + 7) / 8;
    job.next_item = 0;
    for (std::uint32_t i = 0; i < kShadowTiles; ++i) {
        // Minimum at the far edge and maximum at 0 form an empty rectangle, which the first merge
        // replaces and an unshaded tile keeps.
        job.minima[i].x = wl;
        job.minima[i].y = hl;
        job.maxima[i].x = 0;
        job.maxima[i].y = 0;
    }
    job.lit = 0;
    job.cut_bg = 0;
    // Stays 0 if the table is missing or too short, and the apply stage then scans the full width
    // instead of searching.
    job.columns_ordered = 0;
    const auto* columns = static_cast<const LightTableEntry*>(layer.columns.data);
    const std::uint64_t count = layer.columns.bytes / sizeof(LightTableEntry);
    if (columns == nullptr || count < layer.colour.width) return;
    bool ordered = true;
    // Both cell indices must not decrease from column to column, or the binary search in
    // applyShadowTiles could skip covered columns.
    for (std::uint64_t x = 0; x < layer.colour.width && ordered; ++x)
        ordered = columns[x].i0 <= columns[x].i1 &&
                  (x == 0 || (columns[x - 1].i0 <= columns[x].i0 && columns[x - 1].i1 <= columns[x].i1));
    job.columns_ordered = ordered ? 1 : 0;
}

// Safe to share between threads as far as pixels go: strips hold different rows, and the totals
// are merged through atomics.
void applyShadowTiles(ShadowApplyJob& job) {
    ModelLayer& layer = *job.layer;
    const std::uint32_t factor = layer.scale != 0 ? layer.scale : 1;
    const std::uint64_t pixels = std::uint64_t{layer.colour.width} * layer.colour.height;
    // Sizes are checked once so that the pixel loops can index colour, depth and both tables
    // without testing. On failure no strip is taken and the totals keep their starting values.
    if (pixels == 0 || layer.colour.buffer.bytes / 4 < pixels || layer.depth.bytes / sizeof(float) < pixels ||
        layer.columns.bytes / sizeof(LightTableEntry) < layer.colour.width ||
        layer.rows.bytes / sizeof(LightTableEntry) < layer.colour.height)
        return;
    auto* colour = static_cast<std::uint8_t*>(layer.colour.buffer.data);
    const auto* columns = static_cast<const LightTableEntry*>(layer.columns.data);
    const auto* rows = static_cast<const LightTableEntry*>(layer.rows.data);
    const std::uint64_t wl = layer.colour.width / factor, hl = layer.colour.height / factor;
    // The 8 by 8 tiles are at least one logical pixel wide and high, which also avoids dividing by
    // zero below. The last tile takes the remainder: with 270 rows th is 33 and tile row 7 covers
    // 231..269.
    const std::uint64_t tw = std::max<std::uint64_t>(wl / 8, 1), th = std::max<std::uint64_t>(hl / 8, 1);
    const world::state::CameraProjection& camera = job.camera;
    const std::uint8_t* g = job.coverage;
    const auto cell = [g](std::uint32_t r, std::uint32_t c) { return static_cast<float>(g[r * kShadowCoverageSide + c]); };
    const std::uint32_t width = layer.colour.width;
    const bool ordered = job.columns_ordered != 0;
    // The first physical column at or after `from` whose cell pair passes `before` no more (the cells never decrease).
    const auto firstColumn = [&](std::uint32_t from, auto before) {
        // Binary search; returns width when every column from the start still passes before.
        std::uint32_t lo = from, hi = width;
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (before(columns[mid])) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };

    for (;;) {
        // 1. One strip of 8 logical rows.
        const std::uint64_t n = job.next_item.fetch_add(1);
        if (n >= job.item_count) return;
        std::uint64_t minX[kShadowTiles], minY[kShadowTiles], maxX[kShadowTiles], maxY[kShadowTiles];
        for (std::uint32_t i = 0; i < kShadowTiles; ++i) minX[i] = wl, minY[i] = hl, maxX[i] = 0, maxY[i] = 0;
        std::int32_t lit = 0, cut = 0;
        const std::uint64_t end = std::min<std::uint64_t>(hl, 8 * n + 8);
        for (std::uint64_t gy = 8 * n; gy < end; ++gy) {
            // 2. Rows of a tile row without shadow.
            const std::uint32_t tr = static_cast<std::uint32_t>(std::min<std::uint64_t>(gy / th, 7));
            bool any = false;
            for (std::uint32_t k = 0; k < 8; ++k) any = any || job.tiles[tr * 8 + k].set != 0;
            if (!any) continue;
            // 3. The set tiles of the row, one physical row at a time; each
            // pixel's shade depends on that pixel alone, so the order is free.
            for (std::uint32_t dy = 0; dy < factor; ++dy) {
                const std::uint32_t y = static_cast<std::uint32_t>(gy * factor + dy);
                const LightTableEntry& rowEntry = rows[y];
                // Only the columns whose cells may hold coverage on this row.
                std::uint32_t xFrom = 0, xTo = width;
                if (job.spans != nullptr) {
                    // Bilinear sampling reads two coverage rows, so the spans of both are joined.
                    const CoverageSpan& s0 = job.spans[std::min(rowEntry.i0, kShadowCoverageSide - 1)];
                    const CoverageSpan& s1 = job.spans[std::min(rowEntry.i1, kShadowCoverageSide - 1)];
                    const std::int64_t lo = std::min(s0.first, s1.first), hi = std::max(s0.last, s1.last);
                    if (lo > hi) continue;
                    if (ordered) {
                        // Keeps columns whose cell pair can touch lo..hi. For 40..60 the pair (39,
                        // 40) is the first kept, (60, 61) is still kept, and (61, 62) ends the
                        // range.
                        xFrom = firstColumn(0, [lo](const LightTableEntry& e) { return std::int64_t{e.i1} < lo; });
                        xTo = firstColumn(xFrom, [hi](const LightTableEntry& e) { return std::int64_t{e.i0} <= hi; });
                    }
                }
                const float py = rowEntry.u + layer.screen_origin[1];
                const float b = camera.present != 0 ? (camera.centre.y - py) / camera.scale.y : 0.0f;
                const float wy = rowEntry.f;
                for (std::uint32_t k = 0; k < 8; ++k) {
                    const ShadowTile& tile = job.tiles[tr * 8 + k];
                    if (tile.set == 0) continue;
                    const std::uint64_t l0 = k * tw, l1 = k == 7 ? wl : std::min<std::uint64_t>((k + 1) * tw, wl);
                    const std::uint64_t x0 = std::max<std::uint64_t>(l0 * factor, xFrom);
                    const std::uint64_t x1 = std::min<std::uint64_t>(l1 * factor, xTo);
                    if (x0 >= x1) continue;
                    const float floorHeight = tile.floor;
                    // Height from the eye to the tile's floor in world units; divided by a ray's
                    // vertical component it gives the distance along that ray.
                    const float rise = camera.worldScale * floorHeight - camera.eye.y;
                    const float flat = -(py + 2.0f * floorHeight / 1.4121f);
                    std::uint64_t first = x1, last = 0;
                    for (std::uint64_t xi = x0; xi < x1; ++xi) {
                        const auto x = static_cast<std::uint32_t>(xi);
                        const LightTableEntry& colEntry = columns[x];
                        // 3.1 The coverage, bilinear over the 256 grid.
                        const float wx = colEntry.f;
                        const float j = (1 - wy) * ((1 - wx) * cell(rowEntry.i0, colEntry.i0) + wx * cell(rowEntry.i0, colEntry.i1)) +
                                        wy * ((1 - wx) * cell(rowEntry.i1, colEntry.i0) + wx * cell(rowEntry.i1, colEntry.i1));
                        // Written as a negation so that NaN is skipped too.
                        if (!(j > 0.0f)) continue;
                        // 3.6 The column joins its tile's rectangle (below).
                        first = std::min<std::uint64_t>(first, xi);
                        last = xi;
                        // 3.2 The floor point's depth under this pixel.
                        float t = flat;
                        if (camera.present != 0) {
                            const float px = colEntry.u + layer.screen_origin[0];
                            const float a = (px - camera.centre.x) / camera.scale.x;
                            // The vertical part of the view ray through this pixel. A nearly level
                            // ray does not meet the floor, so its depth is set to infinity and any
                            // finite scene depth hides it.
                            const float ny = camera.forward.y + a * camera.right.y + b * camera.up.y;
                            t = std::fabs(ny) < 1e-6f ? std::numeric_limits<float>::infinity() : rise / ny;
                        }
                        // A positive bias brings the floor point nearer, so that a scene surface
                        // lying on the floor itself does not hide the shadow through rounding.
                        const float f = t - job.bias;
                        // 3.3 The scene in front of it.
                        bool fineNaN = false;
                        const float d = sceneDepthAt(layer, x, y, fineNaN);
                        // Counts every pixel with coverage, before the depth test, so hidden ones
                        // are included; the tile rectangles include them as well.
                        ++lit;
                        std::uint8_t* p = colour + (std::uint64_t{y} * width + x) * 4;
                        if (f > d) {
                            // 3.4 Hidden floor: no shadow.
                            if (fineNaN && factor >= 2) ++cut;
                            if ((layer.shadow_debug & 1) != 0) p[0] = 0xFF, p[1] = 0, p[2] = 0, p[3] = 0xFF;
                            continue;
                        }
                        // 3.5 The shade.
                        const float s = std::clamp(j * job.strength * 0.25f, 0.0f, 1.0f);
                        if (p[3] != 0) {
                            for (int c = 0; c < 3; ++c)
                                p[c] = static_cast<std::uint8_t>(static_cast<float>(p[c]) * (1.0f - s));
                        } else {
                            // An empty pixel has no colour to darken, so it turns into black with
                            // the shade as its alpha: s = 0.375 gives 95.
                            p[0] = p[1] = p[2] = 0;
                            p[3] = static_cast<std::uint8_t>(s * 255.0f);
                        }
                    }
                    if (first > last) continue;
                    const std::uint32_t i = tr * 8 + k;
                    // Back to logical pixels with an exclusive maximum: at factor 2, columns
                    // 10..15 become 5..8.
                    minX[i] = std::min(minX[i], first / factor);
                    minY[i] = std::min(minY[i], gy);
                    maxX[i] = std::max(maxX[i], last / factor + 1);
                    maxY[i] = std::max(maxY[i], gy + 1);
                }
            }
        }
        // 4. The strip's counts and rectangles merged into the job.
        job.lit.fetch_add(lit);
        job.cut_bg.fetch_add(cut);
        for (std::uint32_t i = 0; i < kShadowTiles; ++i) {
            // Skips tiles this strip did not touch. The four corners are merged one by one, so a
            // rectangle is complete once all threads have finished.
            if (!(minX[i] < maxX[i])) continue;
            fetchMin(job.minima[i].x, minX[i]);
            fetchMin(job.minima[i].y, minY[i]);
            fetchMax(job.maxima[i].x, maxX[i]);
            fetchMax(job.maxima[i].y, maxY[i]);
        }
    }
}

void applyShadowTilesTask(void* job) { applyShadowTiles(*static_cast<ShadowApplyJob*>(job)); }

}  // namespace halvren::render::raster
