/*
 * Checks how scene options reach the level view and how the model layer is remade when its factor
 * or margins change. The fixture gives the view an allocator backed by a heap with an adjustable
 * limit, so a test can first build the layer, then make a later sync run out of memory. Options
 * carry over from step to step within a test, so each sync builds on the one before.
 */
#include "render/scene/view_sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/log.h"
#include "render/light_targets.h"
#include "render/scene/draw_context.h"
#include "render/scene/text_draw.h"

namespace halvren::render {
namespace {

using world::state::LevelView;

TEST(ModelLayerFactor, RaisedWithTheZoomFromFactorTwo) {
    struct Case {
        std::uint32_t factor;
        float zoom;
        std::uint32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With factor 2, zoom 1.005 gives 2.01 and stays at 2, while 1.01 gives 2.02 and goes up to 3,
    // so a small excess over a whole number is forgiven. Results stop at 4, factor 1 stays 1, and
    // a NaN, negative or shrinking zoom leaves the factor alone.
    const Case cases[] = {
        {1, 3.0f, 1},   {1, 0.5f, 1},  {2, 1.6f, 4},     {2, 1.0f, 2},  {2, 1.005f, 2},  {2, 1.01f, 3},
        {3, 1.2f, 4},   {2, 0.3f, 2},  {4, 2.0f, 4},     {2, nan, 2},   {3, 100.0f, 4},  {2, -5.0f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelLayerFactor(c.factor, c.zoom), c.expected) << c.factor << " at zoom " << c.zoom;
}

// A heap that refuses any allocation above a size.
struct LimitedHeap {
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    static void* allocate(void* context, std::uint64_t size, std::uint64_t align, bool zeroed) {
        // The limit applies to each request by itself, not to a running total.
        if (size > static_cast<LimitedHeap*>(context)->limit) return nullptr;
        // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 become
        // 128.
        const std::uint64_t rounded = (size + align - 1) / align * align;
        return zeroed ? std::calloc(1, rounded) : std::aligned_alloc(align, rounded);
    }
    static void release(void*, void* pointer, std::uint64_t, std::uint64_t) { std::free(pointer); }
};

class ViewSync : public ::testing::Test {
protected:
    void SetUp() override { view.allocator = world::state::ViewAllocator{&LimitedHeap::allocate, &LimitedHeap::release, &heap}; }
    void TearDown() override {
        if (view.light_layers.present != 0) freeLevelViewBuffers(view.light_layers, view.allocator);
    }
    // Declared before the view so that it outlives it, since the view's allocator keeps its
    // address.
    LimitedHeap heap;
    LevelView view;
};

TEST_F(ViewSync, SettingsGoIntoTheView) {
    DrawContext context;
    TextFont font;
    SceneOptions options;
    options.modelScale = 1.5f;
    options.noDepth = true;
    options.shadows = false;
    options.hud = false;
    options.drawContext = &context;
    options.combatFont = &font;
    options.overlayScreenOpen = true;
    syncViewTargets(view, options);
    EXPECT_EQ(view.light_layers.present, 0);  // no layer to remake
    EXPECT_EQ(view.model_scale, 1.5f);
    EXPECT_EQ(view.no_depth, 1);
    EXPECT_EQ(view.draw_shadows, 0);
    EXPECT_EQ(view.hud, 0);
    EXPECT_EQ(view.draw_context, &context);
    EXPECT_EQ(view.combat_font, &font);
    EXPECT_EQ(view.overlay_screen_open, 1);
    syncViewTargets(view, SceneOptions{});
    EXPECT_EQ(view.draw_context, nullptr);
    EXPECT_EQ(view.overlay_screen_open, 0);
}

// The factor with the zoom, or the margins, remake the layer; a failure
// warns, falls back to 1 at 640 × 480, and is tried (and warned) again on
// the next frame.
TEST_F(ViewSync, RemakesTheLayerAndFallsBack) {
    // A sync remakes only a layer that is already present, so one is made first.
    ASSERT_TRUE(createLightTargets(view, 1, 640, 480));
    SceneOptions options;
    options.factor = 2;
    options.margins = Margins{80.0f, 0.0f};
    syncViewTargets(view, options);
    EXPECT_EQ(view.scale, 2u);
    // The margin counts on both sides: 640 + 2 × 80 = 800, times factor 2 is 1600 pixels.
    EXPECT_EQ(view.base_width, 800u);
    EXPECT_EQ(view.light_layers.colour.width, 1600u);
    options.zoom = 1.25f;
    options.worldZoom = 1.2f;  // 1.5 × 2: 3
    syncViewTargets(view, options);
    EXPECT_EQ(view.scale, 3u);
    options.margins = Margins{std::numeric_limits<float>::infinity(), 0.5f};
    syncViewTargets(view, options);
    EXPECT_EQ(view.base_width, 640u) << "a margin that is no size counts 0";
    EXPECT_EQ(view.base_height, 481u);

    // Room for one 640 × 480 buffer of four bytes a pixel at factor 1; the colour buffer at factor
    // 3 needs nine times that and is refused.
    heap.limit = 640 * 480 * 4;
    options.margins = Margins{};
    for (int frame = 0; frame < 2; ++frame) {
        LogCapture log;
        syncViewTargets(view, options);
        EXPECT_TRUE(log.contains("warning: actor layer ×3: OutOfMemory\n")) << log.text();
        EXPECT_EQ(view.scale, 1u);
        EXPECT_EQ(view.base_width, 640u);
        EXPECT_EQ(view.light_layers.present, 1);
    }
}

}  // namespace
}  // namespace halvren::render
