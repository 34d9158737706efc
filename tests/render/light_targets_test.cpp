/*
 * Builds the CPU light buffers and SDL layers of a view at several supersampling factors and
 * checks their sizes, contents and ownership. The fixture joins a software renderer to a heap that
 * counts live allocations, and hands both to the view before a test starts. createLightTargets
 * then allocates through that heap, so the live count shows whether a repeated call, a move or a
 * failure leaked or freed a buffer. Teardown frees what the view still holds and expects the count
 * to be back at 0.
 */
#include "render/light_targets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "render/raster/rasteriser.h"
#include "support/software_renderer.h"

namespace halvren::render {
namespace {

using world::state::LevelView;
using world::state::LightTableEntry;
using world::state::ViewAllocator;

// A heap that counts what is live and refuses the allocation numbered `failAt` (from 0), or any above `limit` bytes.
struct CountingHeap {
    // Allocations not yet released. Refused requests don't count here, though they do advance
    // `made`.
    long live = 0;
    long made = 0;
    long failAt = -1;
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t peak = 0, bytes = 0;

    static void* allocate(void* context, std::uint64_t size, std::uint64_t align, bool zeroed) {
        auto& heap = *static_cast<CountingHeap*>(context);
        // The call is numbered before it is judged, so a refused one uses up its number and the
        // next request can succeed. With `failAt` at -1 no number matches.
        if (heap.made++ == heap.failAt || size > heap.limit) return nullptr;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so 10 bytes at
        // alignment 8 become 16. The byte count keeps the size asked for, which is what release
        // gets back.
        const std::uint64_t rounded = (size + align - 1) / align * align;
        void* p = zeroed ? std::calloc(1, rounded) : std::aligned_alloc(align, rounded);
        if (p != nullptr) {
            ++heap.live;
            heap.bytes += size;
            heap.peak = std::max(heap.peak, heap.bytes);
        }
        return p;
    }
    // The size must be the one given at allocation, or `bytes` drifts.
    static void release(void* context, void* pointer, std::uint64_t size, std::uint64_t) {
        auto& heap = *static_cast<CountingHeap*>(context);
        --heap.live;
        heap.bytes -= size;
        std::free(pointer);
    }
    // The allocator carries this heap's address, so the heap must stay in place and outlive the
    // views using it; the fixture declares it before `view` for that reason.
    ViewAllocator allocator() { return ViewAllocator{&allocate, &release, this}; }
};

class LightTargets : public ::halvren::testing::SoftwareRendererTest {
protected:
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        view.renderer = renderer_;
        view.allocator = heap.allocator();
    }
    void TearDown() override {
        if (view.light_layers.present != 0) freeLevelViewBuffers(view.light_layers, view.allocator);
        // Dropping the view here destroys its textures while their renderer still exists. The
        // buffers need the explicit free above, because it takes the allocator.
        view = LevelView{};
        EXPECT_EQ(heap.live, 0);
        SoftwareRendererTest::TearDown();
    }
    // Not bounds-checked: valid after a successful createLightTargets, for an index below the
    // layer's width.
    const LightTableEntry& column(std::size_t i) const {
        return static_cast<const LightTableEntry*>(view.light_layers.columns.data)[i];
    }
    CountingHeap heap;
    LevelView view;
};

TEST_F(LightTargets, FactorOneAndTwoSizesAndTables) {
    struct Row {
        std::uint32_t factor, width, height;
        std::uint64_t baseA;  // values
        float column1u;
    };
    // The second row rebuilds the same view at factor 2. Buffer A then holds 640 * 480 = 307200
    // values, and column 1 has its centre at (1 + 0.5) / 2 = 0.75 in base pixels.
    for (const Row row : {Row{1, 640, 480, 0, 1.5f}, Row{2, 1280, 960, 307200, 0.75f}}) {
        SCOPED_TRACE(row.factor);
        ASSERT_TRUE(createLightTargets(view, row.factor, 640, 480));
        const auto& l = view.light_layers;
        const std::uint64_t n = std::uint64_t{row.width} * row.height;
        EXPECT_EQ(l.colour.width, row.width);
        EXPECT_EQ(l.colour.height, row.height);
        EXPECT_EQ(l.colour.buffer.bytes, n * 4);
        EXPECT_EQ(l.additive.buffer.bytes, n * 4);
        EXPECT_EQ(l.screen.buffer.bytes, n * 4);
        EXPECT_EQ(l.depth.bytes, n * 4);
        EXPECT_EQ(l.light_map.bytes, 262144u);
        EXPECT_EQ(l.downsample.bytes, row.baseA * 4);
        EXPECT_EQ(l.downsample_on, row.factor > 1 ? 1 : 0);
        EXPECT_EQ(l.base_b.bytes, 307200u * 4);
        EXPECT_EQ(l.columns.bytes, row.width * sizeof(LightTableEntry));
        EXPECT_EQ(l.rows.bytes, row.height * sizeof(LightTableEntry));
        EXPECT_EQ(l.present, 1);
        // The cover shares the additive buffer's memory and is no allocation of its own, so it
        // must not be freed separately.
        EXPECT_EQ(l.cover_pixels, l.additive.buffer.data);
        EXPECT_EQ(l.cover_bytes, n * 4);
        EXPECT_EQ(view.scale, row.factor);
        EXPECT_EQ(view.lists_word, 1u);
        EXPECT_EQ(view.add_dirty.x1, static_cast<std::int32_t>(row.width));
        const auto* depth = static_cast<const float*>(l.depth.data);
        EXPECT_TRUE(std::isinf(depth[0]) && std::isinf(depth[n - 1]));
        const auto* colour = static_cast<const std::uint8_t*>(l.colour.buffer.data);
        // Both bytes are promoted to int before the sum, so 0 means that the first and the last
        // are both 0.
        EXPECT_EQ(colour[0] + colour[n * 4 - 1], 0);
        EXPECT_FLOAT_EQ(column(0).u, 0.5f / static_cast<float>(row.factor));
        EXPECT_FLOAT_EQ(column(1).u, row.column1u);
        EXPECT_EQ(column(row.width - 1).i0, 254u);
        EXPECT_EQ(column(row.width - 1).i1, 255u);
        int textures = 0;
        if (view.blend_layer) {
            float w = 0, h = 0;
            SDL_GetTextureSize(view.blend_layer.get(), &w, &h);
            EXPECT_EQ(w, static_cast<float>(row.width));
            EXPECT_EQ(h, static_cast<float>(row.height));
            ++textures;
        }
        EXPECT_EQ(textures, 1);
    }
    // The first column entry at factor 1 in full.
    ASSERT_TRUE(createLightTargets(view, 1, 640, 480));
    // A column's u is scaled from 640 pixels to the light map's 255 steps: 0.5 * 255 / 640 =
    // 0.19921875. The whole part gives i0, the next entry i1, and the rest is the weight f. Column
    // 639 lands at 254.8, hence the pair 254 and 255 above.
    EXPECT_FLOAT_EQ(column(0).f, 0.19921875f);
    EXPECT_EQ(column(0).i0, 0u);
    EXPECT_EQ(column(0).i1, 1u);
    EXPECT_FLOAT_EQ(column(639).u, 639.5f);
}

TEST_F(LightTargets, TwoCallsLeaveOneSet) {
    ASSERT_TRUE(createLightTargets(view, 2, 640, 480));
    // Colour, additive, screen, depth, light map, buffers A and B, columns and rows make nine.
    EXPECT_EQ(heap.live, 9);
    ASSERT_TRUE(createLightTargets(view, 2, 640, 480));
    EXPECT_EQ(heap.live, 9);
    ASSERT_TRUE(createLightTargets(view, 1, 640, 480));
    EXPECT_EQ(heap.live, 8);  // no base buffer A at factor 1
}

// The triangle queue grows through the view's allocator and goes with the layer.
TEST_F(LightTargets, TheTriangleQueueIsTheViewsAndFreedWithTheLayer) {
    ASSERT_TRUE(createLightTargets(view, 2, 640, 480));
    // With `deferred` set the triangle is queued, and the queue's storage becomes the tenth live
    // allocation.
    view.light_layers.deferred = 1;
    const std::array<world::state::ScreenVertex, 3> corners{{{0, 0, 1}, {50, 0, 1}, {0, 50, 1}}};
    render::raster::submitTriangle(view.light_layers, corners, {}, {}, {}, {});
    EXPECT_EQ(view.light_layers.queued.count, 1u);
    EXPECT_EQ(heap.live, 10);
    ASSERT_TRUE(createLightTargets(view, 2, 640, 480));
    EXPECT_EQ(heap.live, 9);
    EXPECT_EQ(view.light_layers.queued.count, 0u);
}

// A view moved into a cache takes its buffers along; the source keeps none to free twice.
TEST_F(LightTargets, AMovedViewTakesItsBuffers) {
    ASSERT_TRUE(createLightTargets(view, 1, 640, 480));
    LevelView moved = std::move(view);
    EXPECT_EQ(view.light_layers.colour.buffer.data, nullptr);
    EXPECT_EQ(view.light_layers.depth.data, nullptr);
    // Freeing the moved-from view must release nothing: its pointers are null, so the count stays
    // at 8 until the new owner is freed.
    freeLevelViewBuffers(view.light_layers, moved.allocator);
    EXPECT_EQ(heap.live, 8);
    freeLevelViewBuffers(moved.light_layers, moved.allocator);
    EXPECT_EQ(heap.live, 0);
    // A fresh view keeps TearDown from depending on what the move left behind.
    view = LevelView{};
    view.renderer = renderer_;
    view.allocator = heap.allocator();
}

// The software renderer refuses the screen blend; that layer stays empty
// and the call succeeds. The additive mode is SDL's own premultiplied add.
TEST_F(LightTargets, ARefusedTextureLeavesItsLayerEmpty) {
    ASSERT_TRUE(createLightTargets(view, 1, 640, 480));
    EXPECT_NE(view.blend_layer, nullptr);
    EXPECT_EQ(additiveBlendMode(), SDL_BLENDMODE_ADD_PREMULTIPLIED);
    EXPECT_EQ(view.screen_layer, nullptr);
    view.renderer = nullptr;  // no renderer at all: every layer empty, still a success
    ASSERT_TRUE(createLightTargets(view, 1, 640, 480));
    EXPECT_EQ(view.blend_layer, nullptr);
    EXPECT_EQ(view.add_layer, nullptr);
    EXPECT_EQ(view.light_layers.present, 1);
}

// Every allocation failing in turn, and sizes beyond 64 bits or the renderer's sides.
TEST_F(LightTargets, AFailedAllocationRollsBack) {
    ASSERT_TRUE(createLightTargets(view, 1, 640, 480));
    // Factor 2 makes nine allocations, so 0 to 8 refuses each of them once. The first round starts
    // with a complete factor 1 set, which must be gone after the failure as well; later rounds
    // start empty.
    for (long fail = 0; fail < 9; ++fail) {
        SCOPED_TRACE(fail);
        heap.made = 0;
        heap.failAt = fail;
        const Status made = createLightTargets(view, 2, 640, 480);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), Error::OutOfMemory);
        EXPECT_EQ(heap.live, 0);
        EXPECT_EQ(view.light_layers.present, 0);
        EXPECT_EQ(view.blend_layer, nullptr);
    }
    heap.failAt = -1;
    // Sizes no machine gives: the heap answers null, as a real one would.
    heap.limit = std::uint64_t{1} << 40;
    struct Size {
        std::uint32_t factor, width, height;
    };
    // The first size overflows 64 bits: sides near 2^34 give about 2^70 bytes. The second needs
    // just 2^33 bytes for a four-byte layer, under the heap's limit, but its width doesn't fit a
    // signed 32-bit int. The third fits 64 bits, yet its 2^22 by 2^22 pixels take 2^46 bytes,
    // above the limit of 2^40.
    for (const Size size : {Size{4, 0xFFFFFFFFu, 0xFFFFFFFFu}, Size{1, 0x80000000u, 1}, Size{4, 1u << 20, 1u << 20}}) {
        const Status made = createLightTargets(view, size.factor, size.width, size.height);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), Error::OutOfMemory);
        EXPECT_EQ(heap.live, 0);
    }
}

}  // namespace
}  // namespace halvren::render
