// Effect sprites rasterised into the model layer: the frames an effect's
// quad samples, the layer each blend goes to, and a golden of the three
// blends written by the engine's PNG writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <cstring>
#include <limits>
#include <vector>

#include "data/image/png_writer.h"
#include "render/effects/effect_quads.h"
#include "render/light_targets.h"
#include "support/effect_rig.h"
#include "support/png_reference.h"
#include "world/state/world.h"
#include "support/test_paths.h"

namespace halvren::render {
namespace {

constexpr std::uint32_t kSide = 64;

// flame's descriptor cut to three frames: the discs of radius 2, 4 and 6.
Result<data::EffectDescriptor> threeFrames(data::ModelSource*, std::string_view name) {
    data::EffectDescriptor d;
    if (name != "flame") return Error::NotFound;
    d.frames = {"flame0.3df", "flame5.3df", "flame10.3df"};
    d.blend = data::EffectBlend::alpha;
    return d;
}

class EffectQuads : public rigs::EffectRig {
protected:
    void SetUp() override {
        EffectRig::SetUp();
        view.world = &world;
        view.texture_source = &*textures;
        ASSERT_TRUE(createLightTargets(view, 1, kSide, kSide));
        layer().screen_origin[0] = -32.0f;  // the world's origin at the layer's centre
        layer().screen_origin[1] = -32.0f;
        // No scene surface anywhere: every quad pixel passes.
        float* depth = static_cast<float*>(layer().depth.data);
        std::fill(depth, depth + kSide * kSide, std::numeric_limits<float>::quiet_NaN());
    }
    void TearDown() override {
        if (view.light_layers.present != 0) freeLevelViewBuffers(view.light_layers, view.allocator);
        view = world::state::LevelView{};
        EffectRig::TearDown();
    }
    world::state::ModelLayer& layer() { return view.light_layers; }
    static const std::uint8_t* at(const world::state::PixelLayer& layer, int x, int y) {
        return static_cast<const std::uint8_t*>(layer.buffer.data) + (static_cast<std::size_t>(y) * kSide + x) * 4;
    }
    std::uint8_t queue(const EffectSprite& sprite) {
        std::uint8_t drawn = 0;
        queueEffectQuad({&view, &layer(), &cache, &drawn}, sprite);
        return drawn;
    }
    static EffectSprite sprite(std::string_view texture, float half) {
        EffectSprite s;
        s.texture = texture;
        s.half_size = half;
        return s;
    }

    world::state::World world;
    world::state::LevelView view;
};

TEST(EffectQuadBlend, TheSpritesBlendThenTheAdditiveFlagThenTheDescriptorsKind) {
    // The descriptor kinds 0..7 by the two-bit fields of 0x2A91.
    const std::uint8_t byKind[] = {kBlendAlpha, kBlendAdd, kBlendAlpha, kBlendScreen,
                                   kBlendScreen, kBlendScreen, kBlendScreen, kBlendAdd};
    for (std::uint8_t kind = 0; kind < 8; ++kind) {
        EffectSprite s;
        EXPECT_EQ(effectQuadBlend(s, kind), byKind[kind]) << int(kind);
        s.additive = 1;
        EXPECT_EQ(effectQuadBlend(s, kind), kBlendAdd) << int(kind);
        s.blend_given = 1;
        s.blend = kBlendAlpha;
        EXPECT_EQ(effectQuadBlend(s, kind), kBlendAlpha) << int(kind);
        s.blend = 3;  // only two bits count, and 3 counts as add
        EXPECT_EQ(effectQuadBlend(s, kind), kBlendAdd) << int(kind);
    }
}

// Frame 7 of three frames is frame 1, the disc of radius 4 (texels): 16
// texels over 32 pixels, so 6 pixels out is texel 3, 10 pixels texel 5.
TEST_F(EffectQuads, AFrameIsTakenModuloTheImageCount) {
    cache.loadEffect = &threeFrames;
    struct Case {
        std::uint32_t frame;
        bool six, ten;
    };
    for (const Case& c : {Case{7, true, false}, Case{0, false, false}, Case{2, true, true}}) {
        SCOPED_TRACE(c.frame);
        std::memset(layer().colour.buffer.data, 0, layer().colour.buffer.bytes);
        EffectSprite s = sprite("flame", 16.0f);
        s.frame = c.frame;
        ASSERT_EQ(queue(s), 1);
        EXPECT_GT(at(layer().colour, 32, 32)[3], 0);
        EXPECT_EQ(at(layer().colour, 38, 32)[3] > 0, c.six);
        EXPECT_EQ(at(layer().colour, 42, 32)[3] > 0, c.ten);
    }
}

TEST_F(EffectQuads, AnAlphaQuadAtHalfOpacityAndAnAddQuadClampedAtOne) {
    EffectSprite red = sprite("redcircle", 16.0f);  // [alpha]
    red.alpha = 0.5f;
    ASSERT_EQ(queue(red), 1);
    EXPECT_EQ(at(layer().colour, 32, 32)[3], 127);
    EffectSprite flare = sprite("flare1", 16.0f);  // [add]
    flare.alpha = 2.0f;
    ASSERT_EQ(queue(flare), 1);
    const std::uint8_t* added = at(layer().additive, 32, 32);
    EXPECT_EQ(added[0], 255);
    EXPECT_EQ(added[1], 255);
    EXPECT_NEAR(added[2], 160, 1);
    EXPECT_EQ(layer().add_drawn, 1);
    EXPECT_EQ(layer().screen_drawn, 0);
}

TEST_F(EffectQuads, NamesThatFindNoFramesDrawNothing) {
    EXPECT_EQ(queue(sprite(std::string(65, 'f'), 16.0f)), 0);
    EXPECT_EQ(queue(sprite("nosuch", 16.0f)), 0);
    EXPECT_TRUE(view.effect_frames.empty());  // an effect without a descriptor is not cached
    EffectSprite lost = sprite("flame", 16.0f);
    lost.position = {std::numeric_limits<float>::infinity(), 0, 0};
    EXPECT_EQ(queue(lost), 0);
    const std::uint8_t* p = at(layer().colour, 32, 32);
    EXPECT_EQ(p[3], 0);
}

TEST_F(EffectQuads, TheFramesAreCachedOncePerLowerCasedName) {
    const std::optional<EffectFrames> first = effectFrameImages(view, cache, "SMOKE");
    const std::optional<EffectFrames> again = effectFrameImages(view, cache, "smoke");
    ASSERT_TRUE(first);
    ASSERT_TRUE(again);
    EXPECT_EQ(first->count, 4u);
    EXPECT_EQ(first->images, again->images);
    EXPECT_EQ(first->images[0].width, 16u);
    EXPECT_EQ(view.effect_frames.size(), 1u);
}

// The three blends side by side: redcircle alpha blended into the main
// layer, flare1 into the additive layer, smoke (its Material's screen blend)
// into the screen layer; the three layers written next to each other.
TEST_F(EffectQuads, TheThreeBlendsOnTheirLayers) {
    EffectSprite red = sprite("redcircle", 12.0f);
    red.position = {-15.0f, 0, 0};
    red.alpha = 0.8f;
    EffectSprite flare = sprite("flare1", 12.0f);
    flare.frame = 3;
    flare.red = 0.5f;
    EffectSprite smoke = sprite("smoke", 12.0f);
    smoke.position = {15.0f, 0, 0};
    smoke.blend = kBlendScreen;
    smoke.blend_given = 1;
    for (const EffectSprite& s : {red, flare, smoke}) ASSERT_EQ(queue(s), 1);
    EXPECT_EQ(layer().screen_drawn, 1);
    std::vector<std::uint8_t> strip(kSide * 3 * kSide * 4);
    const world::state::PixelLayer* layers[] = {&layer().colour, &layer().additive, &layer().screen};
    for (int n = 0; n < 3; ++n)
        for (std::uint32_t y = 0; y < kSide; ++y)
            std::memcpy(&strip[(y * kSide * 3 + n * kSide) * 4], at(*layers[n], 0, static_cast<int>(y)), kSide * 4);
    // Opaque, so that a viewer shows the light layers as they add.
    for (std::size_t i = 3; i < strip.size(); i += 4)
        if (strip[i] == 0) strip[i] = 255;
    const std::string png = folder.file("quads.png");
    ASSERT_TRUE(data::writePngFile(png, data::PngPixels{kSide * 3, kSide, strip}));
    EXPECT_TRUE(::halvren::testing::matchesGoldenPng(
        png, std::string(HALVREN_SOURCE_DIR) + "/tests/golden/effects/effect_quads.png"));
}

// The view's allocator counts what is out: remaking the layer at another
// factor with quads queued, then tearing it down, gives everything back.
struct Counted {
    std::int64_t blocks = 0, bytes = 0;
};
void* countedAllocate(void* context, std::uint64_t bytes, std::uint64_t align, bool zeroed) {
    auto& c = *static_cast<Counted*>(context);
    void* p = ::operator new(bytes, std::align_val_t(std::max<std::uint64_t>(align, alignof(std::max_align_t))));
    if (zeroed) std::memset(p, 0, bytes);
    ++c.blocks;
    c.bytes += static_cast<std::int64_t>(bytes);
    return p;
}
void countedRelease(void* context, void* pointer, std::uint64_t bytes, std::uint64_t align) {
    auto& c = *static_cast<Counted*>(context);
    ::operator delete(pointer, std::align_val_t(std::max<std::uint64_t>(align, alignof(std::max_align_t))));
    --c.blocks;
    c.bytes -= static_cast<std::int64_t>(bytes);
}

TEST_F(EffectQuads, RemakingTheLayerAndTearingTheViewDownGiveEverythingBack) {
    freeLevelViewBuffers(view.light_layers, view.allocator);
    Counted counted;
    view.allocator = world::state::ViewAllocator{&countedAllocate, &countedRelease, &counted, nullptr};
    for (const std::uint32_t factor : {1u, 2u, 3u}) {
        ASSERT_TRUE(createLightTargets(view, factor, kSide, kSide));
        layer().deferred = 1;  // queued, so that the queue holds a block too
        ASSERT_EQ(queue(sprite("flare1", 16.0f)), 1);
        EXPECT_GT(layer().queued.count, 0u);
        EXPECT_GT(counted.blocks, 0);
    }
    freeLevelViewBuffers(view.light_layers, view.allocator);
    EXPECT_EQ(counted.blocks, 0);
    EXPECT_EQ(counted.bytes, 0);
    view.light_layers = world::state::LightLayers{};
}

}  // namespace
}  // namespace halvren::render
