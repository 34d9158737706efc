// The shadow jobs: the mask's bands, the 2 × 2 reduction and the darkening
// of the model layer, on a level view's own layer tables, at factors 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "platform/worker_pool.h"
#include "render/light_targets.h"
#include "render/raster/shadows.h"
#include "world/state/view/level_view.h"

namespace halvren::render::raster {
namespace {

using world::state::LevelView;

// A view whose layer is base × base logical pixels at the factor, without a renderer.
struct ShadowRig {
    LevelView view;
    std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(kShadowMaskSide * kShadowMaskSide, 0);
    std::vector<std::uint8_t> coverage = std::vector<std::uint8_t>(kShadowCoverageSide * kShadowCoverageSide, 0);
    std::array<ShadowTile, kShadowTiles> tiles{};

    ShadowRig(std::uint32_t base, std::uint32_t factor) : ShadowRig(base, base, factor) {}
    ShadowRig(std::uint32_t width, std::uint32_t height, std::uint32_t factor) {
        EXPECT_TRUE(createLightTargets(view, factor, width, height));
    }
    world::state::ModelLayer& layer() { return view.light_layers; }
    std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint8_t*>(layer().colour.buffer.data) + (std::uint64_t{y} * layer().colour.width + x) * 4;
    }
    float& depth(std::uint32_t x, std::uint32_t y) {
        return static_cast<float*>(layer().depth.data)[std::uint64_t{y} * layer().colour.width + x];
    }
    // The fine depth, and the coarse one beside it at a factor above 1.
    void fillDepth(float value) {
        const std::uint64_t n = std::uint64_t{layer().colour.width} * layer().colour.height;
        for (std::uint64_t i = 0; i < n; ++i) static_cast<float*>(layer().depth.data)[i] = value;
        auto* coarse = static_cast<float*>(layer().downsample.data);
        for (std::uint64_t i = 0; coarse != nullptr && i < layer().downsample.bytes / sizeof(float); ++i) coarse[i] = value;
    }
    void rasterise(const std::vector<ShadowTriangle>& triangles, std::uint32_t workers = 0) {
        ShadowMaskJob job;
        job.mask = mask.data();
        job.triangles = triangles;
        WorkerPool pool(workers);
        platform::WorkGroup group;
        for (std::uint32_t i = 0; i < pool.workerCount(); ++i) pool.enqueue(group, &rasterShadowMaskTask, &job);
        rasterShadowMask(job);
        pool.wait(group);
    }
    using WorkerPool = platform::WorkerPool;
    // Every tile set with the floor height; the job run; the job answered.
    void apply(float strength, float floor = 0.0f, std::uint32_t workers = 0, float bias = 0.0f,
               std::int32_t* lit = nullptr, std::int32_t* cut = nullptr) {
        for (ShadowTile& t : tiles)
            if (t.set == 0) t = {floor, 1};
        reduceShadowMask(mask.data(), coverage.data());
        ShadowApplyJob job;
        startShadowApply(job, layer());
        job.coverage = coverage.data();
        job.tiles = tiles.data();
        job.strength = strength;
        job.bias = bias;
        WorkerPool pool(workers);
        platform::WorkGroup group;
        for (std::uint32_t i = 0; i < pool.workerCount(); ++i) pool.enqueue(group, &applyShadowTilesTask, &job);
        applyShadowTiles(job);
        pool.wait(group);
        if (lit != nullptr) *lit = job.lit;
        if (cut != nullptr) *cut = job.cut_bg;
    }
    ~ShadowRig() { freeLevelViewBuffers(view.light_layers, view.allocator); }
};

// The mask's lower-left half: cells whose centre lies on or inside
// (0, 0), (256, 0), (0, 256), that is x + y ≤ 255.
const ShadowTriangle kHalfTriangle{{{0, 0}, {256, 0}, {0, 256}}};
// Two triangles covering the whole mask.
const std::vector<ShadowTriangle> kWholeMask{{{{-1, -1}, {513, -1}, {-1, 513}}}, {{{513, -1}, {513, 513}, {-1, 513}}}};

// A worked shadow. The mask of kHalfTriangle reduces to coverage
// G[i][j] = 4 where i + j ≤ 126, 3 at i + j = 127 (three of the block's
// four cells have x + y ≤ 255) and 0 beyond.
//
// Factor 1, a 64 × 64 layer. Pixel (15, 16): the column table gives
// g = 15.5 × 255 / 64 = 61.7578125, so c0 = 61, c1 = 62, wx = 0.7578125; the
// row table g = 16.5 × 255 / 64 = 65.7421875, r0 = 65, r1 = 66,
// wy = 0.7421875. G[65][61] = 4, G[65][62] = 3, G[66][61] = 3, G[66][62] = 0:
// J = 0.2578125 × (0.2421875 × 4 + 0.7578125 × 3) + 0.7421875 × (0.2421875 × 3)
//   = 0.8358765 + 0.5392456 = 1.3751221.
// Strength 1: s = J / 4 = 0.3437805; an empty pixel becomes black with
// alpha trunc(0.3437805 × 255) = trunc(87.66) = 87; a grey 200 becomes
// trunc(200 × 0.6562195) = 131.
// Floor depth (isometric, floor 0): t = −(16.5 + 0) = −16.5; a scene depth of
// −10 lies behind it (shaded), one of −20 in front (untouched).
//
// Factor 2, a 128 × 128 layer over 64 × 64. Physical pixel (31, 32): column
// position 15.75, g = 62.75390625, c0 = 62, c1 = 63, wx = 0.75390625; row
// position 16.25, g = 64.74609375, r0 = 64, r1 = 65, wy = 0.74609375.
// G[64][62] = 4, G[64][63] = 3, G[65][62] = 3, G[65][63] = 0:
// J = 0.25390625 × 3.24609375 + 0.74609375 × 0.24609375 × 3 = 1.3750305,
// s = 0.3437576, alpha trunc(87.66) = 87; floor depth −16.25.
// Pixel (0, 0) at either factor lies where G = 4 all round: J = 4, s = 1.
TEST(Shadows, AWorkedTriangleAtFactorsOneAndTwo) {
    struct Case {
        std::uint32_t factor, x, y;
        float floorDepth;
    };
    for (const Case c : {Case{1, 15, 16, -16.5f}, Case{2, 31, 32, -16.25f}}) {
        SCOPED_TRACE(c.factor);
        ShadowRig rig(64, c.factor);
        rig.rasterise({kHalfTriangle});
        EXPECT_EQ(rig.mask[255], 1);               // (255, 0): on the edge, inside
        EXPECT_EQ(rig.mask[256], 0);               // (256, 0)
        EXPECT_EQ(rig.mask[100 * 512 + 155], 1);   // x + y = 255
        EXPECT_EQ(rig.mask[100 * 512 + 156], 0);   // 256
        rig.fillDepth(std::numeric_limits<float>::quiet_NaN());
        // A grey pixel at the worked one, in a second rig: darkened, not replaced.
        ShadowRig grey(64, c.factor);
        grey.rasterise({kHalfTriangle});
        grey.fillDepth(std::numeric_limits<float>::quiet_NaN());
        std::memcpy(grey.pixel(c.x, c.y), "\xC8\xC8\xC8\xFF", 4);
        rig.apply(1.0f);
        grey.apply(1.0f);
        const std::uint8_t* p = rig.pixel(c.x, c.y);
        EXPECT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}), (std::array<std::uint8_t, 4>{0, 0, 0, 87}));
        EXPECT_EQ(grey.pixel(c.x, c.y)[0], 131);
        EXPECT_EQ(grey.pixel(c.x, c.y)[3], 255);
        EXPECT_EQ(rig.pixel(0, 0)[3], 255);  // J = 4 at strength 1
        // The floor point's depth: a scene just behind it takes the shadow, just in front keeps it off.
        for (const float offset : {0.01f, -0.01f}) {
            ShadowRig depth(64, c.factor);
            depth.rasterise({kHalfTriangle});
            depth.fillDepth(c.floorDepth + offset);
            depth.apply(1.0f);
            EXPECT_EQ(depth.pixel(c.x, c.y)[3], offset > 0 ? 87 : 0) << offset;
        }
    }
}

TEST(Shadows, TheFloorTestAgainstTheSceneDepth) {
    // The worked pixel of factor 1 with its floor at −16.5: depth −10 behind, −20 in front.
    struct Case {
        float depth;
        bool debug;
        std::array<std::uint8_t, 4> expected;
    };
    const Case cases[] = {
        {-10.0f, false, {0, 0, 0, 87}},
        {-20.0f, false, {0, 0, 0, 0}},
        {-20.0f, true, {0xFF, 0, 0, 0xFF}},
        {std::numeric_limits<float>::quiet_NaN(), false, {0, 0, 0, 87}},
        {std::numeric_limits<float>::infinity(), false, {0, 0, 0, 87}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        ShadowRig rig(64, 1);
        rig.rasterise({kHalfTriangle});
        rig.fillDepth(c.depth);
        rig.layer().shadow_debug = c.debug ? 1 : 0;
        rig.apply(1.0f);
        const std::uint8_t* p = rig.pixel(15, 16);
        EXPECT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.expected);
    }
}

TEST(Shadows, ShadeOfOpaqueAndEmptyPixels) {
    struct Case {
        float strength;
        std::uint8_t maskRows;  // 1: every row of the mask set, 2: every second row (J = 2)
        std::array<std::uint8_t, 4> before, after;
    };
    const Case cases[] = {
        {1.0f, 1, {90, 120, 250, 255}, {0, 0, 0, 255}},
        {1.0f, 1, {0, 0, 0, 0}, {0, 0, 0, 255}},
        {0.5f, 2, {200, 200, 200, 255}, {150, 150, 150, 255}},
        {0.5f, 2, {0, 0, 0, 0}, {0, 0, 0, 63}},
        {0.0f, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        ShadowRig rig(16, 1);
        for (std::uint32_t y = 0; y < kShadowMaskSide; y += c.maskRows)
            std::memset(rig.mask.data() + y * kShadowMaskSide, 1, kShadowMaskSide);
        rig.fillDepth(std::numeric_limits<float>::quiet_NaN());
        std::memcpy(rig.pixel(5, 7), c.before.data(), 4);
        rig.apply(c.strength);
        const std::uint8_t* p = rig.pixel(5, 7);
        EXPECT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.after);
    }
}

TEST(Shadows, OverlappingShadowsMarkTheMaskOnce) {
    ShadowRig one(64, 1), two(64, 1);
    const ShadowTriangle shifted{{{10, 10}, {266, 10}, {10, 266}}};
    one.rasterise({kHalfTriangle});
    two.rasterise({kHalfTriangle, shifted, kHalfTriangle});
    std::uint64_t union1 = 0;
    for (std::uint32_t i = 0; i < one.mask.size(); ++i) {
        EXPECT_LE(two.mask[i], 1);
        EXPECT_GE(two.mask[i], one.mask[i]);
        union1 += one.mask[i];
    }
    // Where only the first covers, the two lists shade alike: the doubled triangle is no darker.
    one.fillDepth(std::numeric_limits<float>::quiet_NaN());
    two.fillDepth(std::numeric_limits<float>::quiet_NaN());
    one.apply(1.0f);
    two.apply(1.0f);
    EXPECT_EQ(one.pixel(0, 0)[3], two.pixel(0, 0)[3]);
    EXPECT_GT(union1, 0u);
}

TEST(Shadows, MaskBandsAndDegenerateTriangles) {
    // A band starting at 512 ends the job at once.
    ShadowRig rig(16, 1);
    ShadowMaskJob ended;
    ended.mask = rig.mask.data();
    ended.triangles = kWholeMask;
    ended.next_row = 512;
    rasterShadowMask(ended);
    for (const std::uint8_t cell : rig.mask) ASSERT_EQ(cell, 0);
    // Sixteen bands cover the mask, at any number of threads.
    for (const std::uint32_t workers : {0u, 3u}) {
        ShadowRig whole(16, 1);
        whole.rasterise(kWholeMask, workers);
        std::uint64_t set = 0;
        for (const std::uint8_t cell : whole.mask) set += cell;
        EXPECT_EQ(set, std::uint64_t{512} * 512) << workers;
    }
    // A triangle of no area, or wholly outside, sets nothing.
    ShadowRig flat(16, 1);
    flat.rasterise({{{{5, 5}, {50, 50}, {100, 100}}}, {{{-50, -50}, {-10, -50}, {-50, -10}}}});
    for (const std::uint8_t cell : flat.mask) ASSERT_EQ(cell, 0);
}

// Every cell centre of the box tested one by one, as the mask defines its cells.
std::vector<std::uint8_t> maskByBoxes(std::span<const ShadowTriangle> triangles) {
    constexpr std::int64_t side = kShadowMaskSide;
    std::vector<std::uint8_t> mask(side * side, 0);
    for (const ShadowTriangle& t : triangles) {
        const float ax = t.p[0].x, ay = t.p[0].y, bx = t.p[1].x, by = t.p[1].y, cx = t.p[2].x, cy = t.p[2].y;
        const float d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (!(std::fabs(d) >= 1e-6f)) continue;
        for (std::int64_t y = 0; y < side; ++y)
            for (std::int64_t x = 0; x < side; ++x) {
                const float qx = static_cast<float>(x) + 0.5f, qy = static_cast<float>(y) + 0.5f;
                const float s = ((bx - qx) * (cy - qy) - (cx - qx) * (by - qy)) / d;
                const float u = ((cx - qx) * (ay - qy) - (ax - qx) * (cy - qy)) / d;
                if (s >= 0.0f && u >= 0.0f && u <= 1.0f - s) mask[y * side + x] = 1;
            }
    }
    return mask;
}

// The mask tests only each row's span of a triangle: the cells it sets are
// those of every centre tested, for slivers, edges through cell centres,
// both windings and triangles reaching past the mask.
TEST(Shadows, RowSpansSetTheCellsOfTheWholeBox) {
    std::vector<ShadowTriangle> triangles = {
        {{{10, 10}, {300, 10.5f}, {11, 400}}},        {{{10, 10}, {11, 400}, {300, 10.5f}}},
        {{{0.5f, 0.5f}, {100.5f, 0.5f}, {0.5f, 100.5f}}}, {{{-300, 20}, {900, 21}, {200, 22}}},
        {{{5, 5}, {5.001f, 500}, {5.002f, 5}}},        {{{100, 100}, {100, 100}, {200, 300}}},
        {{{-1000, -1000}, {2000, 3}, {3, 2000}}},      {{{511.5f, 0}, {511.5f, 511}, {511.9f, 200}}}};
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 60; ++i) {
        ShadowTriangle t;
        for (ShadowPoint& p : t.p) p = {next() * 700.0f - 90.0f, next() * 700.0f - 90.0f};
        if (i % 3 == 0) t.p[2] = {t.p[0].x + next() * 0.01f, t.p[0].y + next() * 300.0f};  // a sliver
        triangles.push_back(t);
    }
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        ShadowRig rig(16, 1);
        rig.rasterise({triangles[i]});
        const std::span<const ShadowTriangle> one(&triangles[i], 1);
        ASSERT_EQ(rig.mask, maskByBoxes(one)) << "triangle " << i;
    }
}

TEST(Shadows, TilesOfSmallFramesAndTheLastTileTakesTheRest) {
    // A 20 × 6 logical frame: tiles are 2 columns wide (the last 14..19) and
    // one row high (the last rows 5 .. 5 of tile row 5; rows 6 and 7 are empty).
    ShadowRig rig(20, 6, 1);
    for (std::uint32_t y = 0; y < kShadowMaskSide; ++y) std::memset(rig.mask.data() + y * kShadowMaskSide, 1, 512);
    rig.fillDepth(std::numeric_limits<float>::quiet_NaN());
    rig.tiles.fill({0.0f, 0});
    for (std::uint32_t row = 0; row < 8; ++row) rig.tiles[row * 8 + 7] = {0.0f, 1};
    reduceShadowMask(rig.mask.data(), rig.coverage.data());
    ShadowApplyJob job;
    startShadowApply(job, rig.layer());
    job.coverage = rig.coverage.data();
    job.tiles = rig.tiles.data();
    job.strength = 1.0f;
    applyShadowTiles(job);
    const std::int32_t lit = job.lit, cut = job.cut_bg;
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) EXPECT_EQ(rig.pixel(x, y)[3], x >= 14 ? 255 : 0) << x << "," << y;
    EXPECT_EQ(lit, 6 * 6);
    EXPECT_EQ(cut, 0);
    // The rectangle of tile (0, 7) and (5, 7): columns 14 to 20, one row each.
    EXPECT_EQ(job.minima[7].x.load(), 14u);
    EXPECT_EQ(job.maxima[7].x.load(), 20u);
    EXPECT_EQ(job.minima[7].y.load(), 0u);
    EXPECT_EQ(job.maxima[7].y.load(), 1u);
    EXPECT_EQ(job.minima[5 * 8 + 7].y.load(), 5u);
    EXPECT_EQ(job.maxima[5 * 8 + 7].y.load(), 6u);
    EXPECT_EQ(job.maxima[6 * 8 + 7].x.load(), 0u);  // no rows left for tile row 6
}

TEST(Shadows, TheSameLayerAtAnyThreadCount) {
    std::vector<std::uint8_t> first;
    for (const std::uint32_t workers : {0u, 1u, 5u}) {
        ShadowRig rig(96, 2);
        rig.rasterise({kHalfTriangle, {{{300, 40}, {500, 90}, {350, 480}}}}, workers);
        rig.fillDepth(std::numeric_limits<float>::quiet_NaN());
        for (std::uint32_t y = 0; y < 192; y += 3) std::memcpy(rig.pixel(y, y), "\x80\x40\x20\xFF", 4);
        rig.apply(0.8f, 0.0f, workers);
        const auto* pixels = static_cast<const std::uint8_t*>(rig.layer().colour.buffer.data);
        std::vector<std::uint8_t> now(pixels, pixels + rig.layer().colour.buffer.bytes);
        if (first.empty()) first = now;
        EXPECT_EQ(now, first) << workers;
    }
}

// What the pass runs: each mask band reduced into its coverage rows with their
// spans, and the darkening passing over pixels whose cells are all 0. The
// layer, the counters and the tile rectangles are those of the whole
// reduction and every pixel examined, for small shadows over frames of odd
// sizes at factors 1 to 4, both floor tests, the debug red and opaque pixels.
TEST(Shadows, BandReductionAndCoverageSpansChangeNothing) {
    struct Case {
        std::uint32_t width, height, factor;
        bool camera, debug;
    };
    std::uint32_t seed = 777;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (const Case c : {Case{64, 64, 1, false, false}, Case{50, 37, 2, true, false}, Case{40, 30, 3, false, true},
                         Case{33, 21, 4, true, true}, Case{7, 5, 2, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " factor " << c.factor);
        std::vector<ShadowTriangle> triangles;
        for (int i = 0; i < 12; ++i) {
            const float x = next() * 520.0f - 4.0f, y = next() * 520.0f - 4.0f, r = 2.0f + next() * 40.0f;
            triangles.push_back({{{x, y}, {x + r, y + next() * r}, {x + next() * r, y + r}}});
        }
        world::state::CameraProjection camera;
        if (c.camera) {
            camera.present = 1;
            camera.eye = {0.0f, 400.0f, -300.0f};
            camera.forward = {0.0f, -0.6f, 0.8f};
            camera.right = {1.0f, 0.0f, 0.0f};
            camera.up = {0.0f, 0.8f, 0.6f};
            camera.scale = {300.0f, 300.0f};
            camera.centre = {20.0f, 15.0f};
            camera.worldScale = 1.0f;
        }
        ShadowRig whole(c.width, c.height, c.factor), banded(c.width, c.height, c.factor);
        for (ShadowRig* rig : {&whole, &banded}) {
            const std::uint64_t n = std::uint64_t{rig->layer().colour.width} * rig->layer().colour.height;
            std::uint32_t pixelSeed = 99;
            for (std::uint64_t i = 0; i < n; ++i) {
                pixelSeed = pixelSeed * 1664525u + 1013904223u;
                const std::uint32_t kind = pixelSeed >> 29;
                static_cast<float*>(rig->layer().depth.data)[i] =
                    kind == 0 ? std::numeric_limits<float>::quiet_NaN() : (kind < 4 ? -1000.0f : 1000.0f);
                if (kind == 7) std::memcpy(static_cast<std::uint8_t*>(rig->layer().colour.buffer.data) + i * 4, "\xC8\x64\x32\xFF", 4);
            }
            auto* coarse = static_cast<float*>(rig->layer().downsample.data);
            for (std::uint64_t i = 0; coarse != nullptr && i < rig->layer().downsample.bytes / sizeof(float); ++i)
                coarse[i] = (i % 3 == 0) ? -1000.0f : 1000.0f;
            rig->layer().shadow_debug = c.debug ? 1 : 0;
            for (std::uint32_t t = 0; t < kShadowTiles; ++t) rig->tiles[t] = {static_cast<float>(t % 5) * 10.0f, static_cast<std::uint8_t>(t % 7 != 3)};
        }
        // The reference: the whole mask reduced afterwards, every pixel of the set tiles examined.
        whole.rasterise(triangles);
        reduceShadowMask(whole.mask.data(), whole.coverage.data());
        std::array<CoverageSpan, kShadowCoverageSide> spans;
        ShadowMaskJob mask;
        mask.mask = banded.mask.data();
        mask.triangles = triangles;
        mask.coverage = banded.coverage.data();
        mask.spans = spans.data();
        platform::WorkerPool pool(3);
        {
            platform::WorkGroup group;
            for (std::uint32_t i = 0; i < pool.workerCount(); ++i) pool.enqueue(group, &rasterShadowMaskTask, &mask);
            rasterShadowMask(mask);
            pool.wait(group);
        }
        ASSERT_EQ(banded.coverage, whole.coverage);
        for (std::uint32_t row = 0; row < kShadowCoverageSide; ++row) {
            std::int32_t first = kShadowCoverageSide, last = -1;
            for (std::uint32_t j = 0; j < kShadowCoverageSide; ++j)
                if (whole.coverage[row * kShadowCoverageSide + j] != 0) first = std::min<std::int32_t>(first, j), last = j;
            ASSERT_EQ(spans[row].first, first) << row;
            ASSERT_EQ(spans[row].last, last) << row;
        }
        ShadowApplyJob jobs[2];
        ShadowRig* rigs[2] = {&whole, &banded};
        for (int k = 0; k < 2; ++k) {
            ShadowApplyJob& job = jobs[k];
            startShadowApply(job, rigs[k]->layer());
            job.coverage = rigs[k]->coverage.data();
            job.tiles = rigs[k]->tiles.data();
            job.camera = camera;
            job.strength = 0.9f;
            job.bias = 0.5f;
            job.spans = k == 1 ? spans.data() : nullptr;
            platform::WorkGroup group;
            for (std::uint32_t i = 0; k == 1 && i < pool.workerCount(); ++i) pool.enqueue(group, &applyShadowTilesTask, &job);
            applyShadowTiles(job);
            pool.wait(group);
        }
        EXPECT_EQ(jobs[1].columns_ordered, 1);
        EXPECT_GT(jobs[0].lit.load(), 0);
        EXPECT_EQ(jobs[1].lit.load(), jobs[0].lit.load());
        EXPECT_EQ(jobs[1].cut_bg.load(), jobs[0].cut_bg.load());
        for (std::uint32_t t = 0; t < kShadowTiles; ++t) {
            EXPECT_EQ(jobs[1].minima[t].x.load(), jobs[0].minima[t].x.load()) << t;
            EXPECT_EQ(jobs[1].minima[t].y.load(), jobs[0].minima[t].y.load()) << t;
            EXPECT_EQ(jobs[1].maxima[t].x.load(), jobs[0].maxima[t].x.load()) << t;
            EXPECT_EQ(jobs[1].maxima[t].y.load(), jobs[0].maxima[t].y.load()) << t;
        }
        const auto bytes = [](ShadowRig& rig) {
            const auto* p = static_cast<const std::uint8_t*>(rig.layer().colour.buffer.data);
            return std::vector<std::uint8_t>(p, p + rig.layer().colour.buffer.bytes);
        };
        EXPECT_EQ(bytes(banded), bytes(whole));
    }
}

}  // namespace
}  // namespace halvren::render::raster
