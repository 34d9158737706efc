/*
 * Draws small triangles into layers held in memory and compares the bytes and depths that come out
 * with values worked out by hand. Most tests build a Tri, submit it to the layer of a LayerBuffers
 * and read a pixel back at once. With the layer's deferred flag set before submission, triangles
 * are queued instead, and the raster job later fills them band by band. The job's tests hold that
 * path to the picture of direct filling, whatever the thread count and even when memory is
 * refused. A light triangle points at a light layer of the very buffers it is submitted to, so it
 * belongs to those buffers alone.
 */
#include "render/raster/rasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "render/raster/layer_buffers.h"

namespace halvren::render::raster {
namespace {

using world::state::MaterialEffect;
using world::state::PixelLayer;

// As a scene depth this means that nothing is known at the pixel, so a model there is not hidden.
// It compares unequal to itself, hence the isnan and memcmp checks below.
constexpr float kRasterNaN = std::numeric_limits<float>::quiet_NaN();

// One triangle as a test states it: corners, texture coordinates, light and style.
struct Tri {
    Vertices v{};
    TexCoords uv{};
    LightColours light{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    RasterMaterial material{};
    TriangleStyle style{};

    // Gives all three corners one depth, so the depth tests can reason about a single z for the
    // whole triangle. The setters return the object itself, so a chain begun on a temporary Tri()
    // has to be copied or submitted within the same statement.
    Tri& at(float x0, float y0, float x1, float y1, float x2, float y2, float z = 10.0f) {
        v = {{{x0, y0, z}, {x1, y1, z}, {x2, y2, z}}};
        return *this;
    }
    Tri& lit(float r, float g, float b) {
        light = {{{r, g, b}, {r, g, b}, {r, g, b}}};
        return *this;
    }
    // Puts the same texture coordinate at all three corners, so each covered pixel samples the
    // same point and the expected colour follows from u and v alone.
    Tri& textured(const data::RgbaImage& image, float u = 0, float vv = 0) {
        material = world::state::materialOf(image);
        uv = {{{u, vv}, {u, vv}, {u, vv}}};
        return *this;
    }
    void submit(ModelLayer& layer) const { submitTriangle(layer, v, uv, material, light, style); }
};

const std::uint8_t* pixel(const std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    // Rows lie one after another at 4 bytes a pixel. The row offset is widened to 64 bits before
    // it is multiplied.
    return bytes.data() + (std::uint64_t{y} * width + x) * 4;
}

// Ints rather than bytes, so that a failed comparison prints numbers instead of characters.
std::vector<int> rgba(const std::uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }

// Does not check that the pixels fill width × height × 4 bytes; the test of bad input relies on
// this to build a texture that is too short.
data::RgbaImage image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
    data::RgbaImage made;
    made.width = width;
    made.height = height;
    made.pixels = std::move(pixels);
    return made;
}

// Which pixels of the layer are drawn (alpha not 0).
std::vector<bool> coverage(const LayerBuffers& buffers) {
    std::vector<bool> drawn;
    // Byte 3 is the alpha of the first pixel, and steps of 4 visit the alphas row by row, one flag
    // per pixel.
    for (std::size_t i = 3; i < buffers.colour.size(); i += 4) drawn.push_back(buffers.colour[i] != 0);
    return drawn;
}

TEST(Rasteriser, EitherWindingCoversTheSamePixels) {
    LayerBuffers clockwise(16, 16, kRasterNaN), counter(16, 16, kRasterNaN);
    Tri().at(1.2f, 0.7f, 14.6f, 3.3f, 5.1f, 13.9f).submit(clockwise.layer);
    Tri().at(1.2f, 0.7f, 5.1f, 13.9f, 14.6f, 3.3f).submit(counter.layer);
    const auto drawn = coverage(clockwise);
    EXPECT_EQ(drawn, coverage(counter));
    // Two empty layers would also be equal. The triangle's area is about 83 pixels, so more than
    // 40 drawn ones show that it was really filled.
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), true), 40);
}

TEST(Rasteriser, ASharedEdgeIsDrawnByBothAndTheLaterShows) {
    // The diagonal x + y = 8 runs through the centres of the pixels with x + y = 7.
    const Tri upper = Tri().at(0, 0, 8, 0, 0, 8).lit(1, 0, 0);
    const Tri lower = Tri().at(8, 0, 8, 8, 0, 8).lit(0, 1, 0);
    // Both orders are drawn because one alone could not tell "the later shows" from a fixed
    // preference for one side. Only the pixels with x + y = 7 may change between the two.
    for (const bool upperLast : {false, true}) {
        LayerBuffers buffers(8, 8, kRasterNaN);
        (upperLast ? lower : upper).submit(buffers.layer);
        (upperLast ? upper : lower).submit(buffers.layer);
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) {
                // An untextured main pixel is grey 200 times the light, so the red triangle gives
                // (200, 0, 0) and the green one (0, 200, 0).
                const std::vector<int> expected = x + y < 7    ? std::vector<int>{200, 0, 0, 255}
                                                  : x + y > 7  ? std::vector<int>{0, 200, 0, 255}
                                                  : upperLast ? std::vector<int>{200, 0, 0, 255}
                                                              : std::vector<int>{0, 200, 0, 255};
                ASSERT_EQ(rgba(pixel(buffers.colour, 8, x, y)), expected) << x << "," << y << " upper last " << upperLast;
            }
    }
}

TEST(Rasteriser, DepthTestsOfTheMainAndTheLightLayers) {
    struct Case {
        const char* name;
        bool light;
        float z, scene, coarse, bias;
        bool drawn;
    };
    // The bias acts in proportion to the depth: 0.01 at depth 100 takes off about 1, and 99 lies
    // before 99.5 but behind 98.9. Taken as a plain distance it would leave 99.99, and the first
    // of the two bias cases would fail. The main layer rejects equal depths. A light layer accepts
    // them with a slack that at depth 100 lies between 0.01 and 0.2.
    const Case cases[] = {
        {"no scene depth lets the model through", false, 1e6f, kRasterNaN, kRasterNaN, 0, true},
        {"at the scene depth: rejected on the main layer", false, 100, 100, kRasterNaN, 0, false},
        {"at the scene depth: accepted on a light layer", true, 100, 100, kRasterNaN, 0, true},
        {"nearer than the scene", false, 99, 100, kRasterNaN, 0, true},
        {"behind the scene", false, 101, 100, kRasterNaN, 0, false},
        {"bias 0.01 brings 100 before 99.5", false, 100, 99.5f, kRasterNaN, 0.01f, true},
        {"bias 0.01 leaves 100 behind 98.9", false, 100, 98.9f, kRasterNaN, 0.01f, false},
        {"a light layer's slack: 100.01 against 100", true, 100.01f, 100, kRasterNaN, 0, true},
        {"beyond a light layer's slack", true, 100.2f, 100, kRasterNaN, 0, false},
        {"a NaN fine depth takes the coarse one: behind", false, 60, kRasterNaN, 50, 0, false},
        {"a NaN fine depth takes the coarse one: before", false, 40, kRasterNaN, 50, 0, true},
        {"no coarse value either lets it through", false, 60, kRasterNaN, kRasterNaN, 0, true},
    };
    for (const Case& c : cases) {
        LayerBuffers buffers(8, 8, c.scene, 2);
        // One coarse value everywhere, so the result does not depend on which coarse cell the
        // pixel falls into.
        std::fill(buffers.coarse.begin(), buffers.coarse.end(), c.coarse);
        Tri tri = Tri().at(-1, -1, 20, -1, -1, 20, c.z);
        tri.style.depth_bias = c.bias;
        if (c.light) tri.style.light_layer = &buffers.layer.additive;
        tri.submit(buffers.layer);
        // The pixel is read from the layer the triangle was aimed at, and its alpha tells whether
        // it was drawn.
        const auto& drawn = c.light ? buffers.additive : buffers.colour;
        EXPECT_EQ(pixel(drawn, 8, 3, 3)[3] != 0, c.drawn) << c.name;
    }
}

TEST(Rasteriser, DepthWriteKeepsTheUnbiasedDepthAndLightLayersWriteNone) {
    LayerBuffers buffers(4, 4, kRasterNaN);
    // These corners put the long edge on x + y = 32, so the triangle covers a 4 by 4 layer with a
    // wide margin. Many tests below use the same corners so that edges play no part in them.
    Tri main = Tri().at(-16, -16, 48, -16, -16, 48, 50);
    main.style.depth_write = 1;
    main.style.depth_bias = 0.1f;
    main.submit(buffers.layer);
    // Index 5 is pixel (1, 1) of a layer 4 wide. A bias of 0.1 moves the compared depth well
    // before 50, yet the stored depth must be 50 itself, or later triangles would be tested
    // against a surface that is too near.
    EXPECT_EQ(buffers.depth[5], 50.0f);
    Tri farther = Tri().at(-16, -16, 48, -16, -16, 48, 60).lit(0, 0, 1);
    farther.submit(buffers.layer);  // behind the written depth
    EXPECT_EQ(rgba(pixel(buffers.colour, 4, 1, 1)), (std::vector<int>{200, 200, 200, 255}));
    // At depth 10 this light passes the test against 50 and asks for a depth write, so an
    // unchanged 50 shows that the light layer ignored the request.
    Tri light = Tri().at(-16, -16, 48, -16, -16, 48, 10);
    light.style.light_layer = &buffers.layer.additive;
    light.style.depth_write = 1;
    light.submit(buffers.layer);
    EXPECT_EQ(buffers.depth[5], 50.0f);
}

TEST(Rasteriser, TexelsClampAtTheEdgesWrapAndMixBilinearly) {
    // Four texels in a row, red 0, 40, 80, 120.
    const data::RgbaImage row = image(4, 1, {0, 0, 0, 255, 40, 0, 0, 255, 80, 0, 0, 255, 120, 0, 0, 255});
    struct Case {
        float u;
        bool wrap;
        int red;
    };
    // The sample position is u × 4 − 0.5, with whole numbers at the texel centres. For u = 0.3125
    // it is 0.75, which gives 0.75 × 40 = 30. For u = 1 it is 3.5, and both neighbours clamp to
    // the last texel: 120. The two edges differ: at u = 0 the position is −0.5, and texels 0 and 1
    // are mixed by half, giving 20.
    const Case cases[] = {
        {0.125f, false, 0},    // the first texel's centre
        {0.375f, false, 40},   // the second's
        {0.25f, false, 20},    // half way: rounded from 20
        {0.3125f, false, 30},  // three quarters of the way to the second
        {1.0f, false, 120},    // the last texel's outer edge: that texel alone
        {1.5f, false, 120},    // beyond 1: as at 1
        {0.0f, false, 20},     // the first texel's outer edge mixes it with the second
        {-0.3f, false, 20},    // below 0: as at 0
        {1.25f, true, 20},     // wraps like 0.25
        {-0.75f, true, 20},    // wraps like 0.25
    };
    for (const Case& c : cases) {
        LayerBuffers buffers(4, 4, kRasterNaN);
        Tri tri = Tri().at(-16, -16, 48, -16, -16, 48).textured(row, c.u, 0.5f);
        tri.style.wrap = c.wrap ? 1 : 0;
        tri.submit(buffers.layer);
        EXPECT_EQ(pixel(buffers.colour, 4, 1, 1)[0], c.red) << "u " << c.u << " wrap " << c.wrap;
    }
}

TEST(Rasteriser, BilinearChannelsRoundHalfAwayFromZero) {
    // Texels 1 and 2 mixed half and half: 1.5 rounds to 2.
    const data::RgbaImage pair = image(2, 1, {1, 3, 5, 255, 2, 4, 6, 255});
    LayerBuffers buffers(4, 4, kRasterNaN);
    // With two texels, u = 0.5 is position 0.5 × 2 − 0.5 = 0.5, midway between them. All three
    // colours end in a half, so cutting off the fraction would give 1, 3 and 5.
    Tri().at(-16, -16, 48, -16, -16, 48).textured(pair, 0.5f, 0.5f).submit(buffers.layer);
    EXPECT_EQ(rgba(pixel(buffers.colour, 4, 2, 2)), (std::vector<int>{2, 4, 6, 255}));
}

TEST(Rasteriser, UntexturedIsGreyOnTheMainLayerAndTheLightColourOnALightLayer) {
    LayerBuffers buffers(4, 4, kRasterNaN);
    Tri().at(-16, -16, 48, -16, -16, 48).lit(0.5f, 1.0f, 2.0f).submit(buffers.layer);
    // Grey 200 times the light gives 100, 200 and 400, the last capped at 255.
    EXPECT_EQ(rgba(pixel(buffers.colour, 4, 1, 1)), (std::vector<int>{100, 200, 255, 255}));
    Tri light = Tri().at(-16, -16, 48, -16, -16, 48).lit(0.5f, 0.25f, 1.0f);
    light.style.light_layer = &buffers.layer.screen;
    light.style.screen_blend = 1;
    light.submit(buffers.layer);
    // On a light layer the colour is the light times 255 with the fraction dropped: 127.5 becomes
    // 127 and 63.75 becomes 63. Screening over an empty pixel leaves these values as they are.
    EXPECT_EQ(rgba(pixel(buffers.screen, 4, 1, 1)), (std::vector<int>{127, 63, 255, 255}));
}

TEST(Rasteriser, BlendingOverEmptyAndOverOpaquePixels) {
    LayerBuffers buffers(8, 4, kRasterNaN);
    Tri().at(4, -1, 9, -1, 4, 9).lit(0, 0, 0).submit(buffers.layer);  // black, opaque, right half
    Tri half = Tri().at(-16, -16, 48, -16, -16, 48).lit(1, 1, 1);
    // Half opacity over an empty pixel must not darken the colour: it stays 200 and only the alpha
    // carries the half, 127.5 cut to 127. Over opaque black the colours mix to 0.5 × 200 = 100 and
    // the alpha stays 255.
    half.style.opacity = 0.5f;
    half.submit(buffers.layer);
    EXPECT_EQ(rgba(pixel(buffers.colour, 8, 1, 1)), (std::vector<int>{200, 200, 200, 127}));  // full colour
    EXPECT_EQ(rgba(pixel(buffers.colour, 8, 6, 1)), (std::vector<int>{100, 100, 100, 255}));  // the mean
}

TEST(Rasteriser, TextureAlphaScalesTheOpacityAndSkipsClearTexels) {
    const data::RgbaImage clear = image(1, 1, {255, 0, 0, 0});
    const data::RgbaImage half = image(1, 1, {255, 0, 0, 128});
    LayerBuffers buffers(4, 4, kRasterNaN);
    Tri skipped = Tri().at(-16, -16, 48, -16, -16, 48).textured(clear, 0.5f, 0.5f);
    skipped.style.texture_alpha = 1;
    // Depth writing is on so that a skip decided too late, after the depth was stored, would show
    // up.
    skipped.style.depth_write = 1;
    skipped.submit(buffers.layer);
    EXPECT_EQ(pixel(buffers.colour, 4, 1, 1)[3], 0);
    EXPECT_TRUE(std::isnan(buffers.depth[5]));  // a skipped pixel writes no depth
    // Drawn into the same buffers, so its expected values also depend on the clear triangle having
    // left the pixel empty and without depth.
    Tri drawn = Tri().at(-16, -16, 48, -16, -16, 48).textured(half, 0.5f, 0.5f);
    drawn.style.texture_alpha = 1;
    drawn.submit(buffers.layer);
    // a = 128 / 255 over an empty pixel: the full colour and alpha a, within the floats' last step.
    const std::uint8_t* p = pixel(buffers.colour, 4, 1, 1);
    EXPECT_GE(p[0], 254);
    // Neither byte can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(p[1] + p[2], 0);
    EXPECT_GE(p[3], 127);
    EXPECT_LE(p[3], 128);
}

TEST(Rasteriser, LightLayersAddWithSaturationOrScreen) {
    struct Case {
        bool screen;
        float light;
        int before, after;
    };
    // The half in 128.5 keeps the truncated light at 128 whatever the last step of the float
    // division does. The screen case then adds floor(16256 / 255) = 63 to 128, which gives 191.
    // Light of 0 must leave the colour alone.
    const Case cases[] = {
        {false, 200.0f / 255.0f, 100, 255},  // 100 + 199: saturated
        {false, 50.0f / 255.0f, 100, 150},
        {true, 128.5f / 255.0f, 128, 191},  // 128 + floor(128 × 127 / 255)
        {true, 0.0f, 77, 77},
    };
    for (const Case& c : cases) {
        LayerBuffers buffers(4, 4, kRasterNaN);
        // The fill sets the alpha bytes to the starting value too, so the expected alpha of 255
        // shows that drawing sets it, even where the light is 0.
        std::fill(buffers.screen.begin(), buffers.screen.end(), static_cast<std::uint8_t>(c.before));
        std::fill(buffers.additive.begin(), buffers.additive.end(), static_cast<std::uint8_t>(c.before));
        Tri tri = Tri().at(-16, -16, 48, -16, -16, 48).lit(c.light, c.light, c.light);
        tri.style.light_layer = c.screen ? &buffers.layer.screen : &buffers.layer.additive;
        tri.style.screen_blend = c.screen ? 1 : 0;
        tri.submit(buffers.layer);
        const auto& layer = c.screen ? buffers.screen : buffers.additive;
        EXPECT_EQ(rgba(pixel(layer, 4, 2, 2)), (std::vector<int>{c.after, c.after, c.after, 255}))
            << (c.screen ? "screen " : "add ") << c.light;
    }
}

TEST(Rasteriser, DissolveKeepsTheSamePixelsInEveryFrame) {
    // Draws one large triangle into fresh buffers and returns one flag per pixel, row by row. Each
    // call starts anew, so two calls with equal arguments act as two frames.
    const auto dissolvedPixels = [](float amount, bool light) {
        LayerBuffers buffers(32, 32, kRasterNaN);
        Tri tri = Tri().at(-1, -1, 80, -1, -1, 80);
        tri.style.opacity = 0.9f;  // the blended path: the opaque one ignores dissolve
        tri.style.material_effect = MaterialEffect::dissolve;
        tri.style.effect_amount = amount;
        if (light) tri.style.light_layer = &buffers.layer.additive;
        tri.submit(buffers.layer);
        std::vector<bool> kept;
        const auto& bytes = light ? buffers.additive : buffers.colour;
        for (std::size_t i = 3; i < bytes.size(); i += 4) kept.push_back(bytes[i] != 0);
        return kept;
    };
    for (const bool light : {false, true}) {
        // A pixel is dropped when the amount is greater than its dissolve value. Amount 0
        // therefore drops none and amount 1 drops all, which needs each value in this area to be
        // at least 0 and below 1.
        const auto none = dissolvedPixels(0.0f, light), all = dissolvedPixels(1.0f, light);
        EXPECT_EQ(std::count(none.begin(), none.end(), true), 32 * 32);
        EXPECT_EQ(std::count(all.begin(), all.end(), true), 0);
        const auto half = dissolvedPixels(0.5f, light);
        EXPECT_EQ(half, dissolvedPixels(0.5f, light));
        for (std::uint32_t i = 0; i < half.size(); ++i)
            ASSERT_EQ(half[i], !(0.5f > dissolveValue(i % 32, i / 32))) << i;
        const auto kept = std::count(half.begin(), half.end(), true);
        // Half the amount should keep about half of the 1024 pixels; the bounds, 341 and 682,
        // leave room for an uneven pattern.
        EXPECT_GT(kept, 32 * 32 / 3);
        EXPECT_LT(kept, 32 * 32 * 2 / 3);
    }
    // The opaque path does not dissolve.
    LayerBuffers buffers(8, 8, kRasterNaN);
    Tri opaque = Tri().at(-1, -1, 20, -1, -1, 20);
    opaque.style.material_effect = MaterialEffect::dissolve;
    // Amount 1 would remove every pixel on the blended path, so 64 drawn ones show that the effect
    // was not applied.
    opaque.style.effect_amount = 1.0f;
    opaque.submit(buffers.layer);
    const auto drawn = coverage(buffers);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), true), 64);
}

TEST(Rasteriser, HeatShiftsAndTintGreysTheTexel) {
    std::vector<std::uint8_t> ramp;
    // Red rises by 2 per texel and ends at 198, within a byte, so a shift of the sample can be
    // read straight from the red value.
    for (int i = 0; i < 100; ++i) ramp.insert(ramp.end(), {static_cast<std::uint8_t>(2 * i), 0, 0, 255});
    const data::RgbaImage gradient = image(100, 1, ramp);
    LayerBuffers buffers(4, 4, kRasterNaN);
    // With v = 0 the phase of the heat wave is the effect amount alone. The position is 0.5 × 100
    // − 0.5 = 49.5, halfway between red 98 and 100.
    Tri still = Tri().at(-16, -16, 48, -16, -16, 48).textured(gradient, 0.5f, 0.0f);
    still.submit(buffers.layer);
    EXPECT_EQ(pixel(buffers.colour, 4, 1, 1)[0], 99);  // between texels 49 and 50
    Tri heat = still;
    heat.style.material_effect = MaterialEffect::heat;
    heat.style.effect_amount = std::numbers::pi_v<float> / 2;  // sin(0 × 25 + π/2) = 1: u + 0.03
    heat.submit(buffers.layer);
    // u = 0.53 gives position 52.5, between red 104 and 106. The opaque triangle replaces the
    // earlier pixel, so the 99 does not mix in.
    EXPECT_EQ(pixel(buffers.colour, 4, 1, 1)[0], 105);

    const data::RgbaImage red = image(1, 1, {200, 0, 0, 255});
    // The tint moves the texel towards its own grey, which is 59 for red 200. At 0.5 red ends
    // midway between 200 and 59, and green and blue midway between 0 and 59, each rounded down:
    // 129, 29 and 29.
    for (const auto& [amount, expected] : std::vector<std::pair<float, std::vector<int>>>{
             {0.0f, {200, 0, 0, 255}}, {1.0f, {59, 59, 59, 255}}, {0.5f, {129, 29, 29, 255}}}) {
        Tri tint = Tri().at(-16, -16, 48, -16, -16, 48).textured(red, 0.5f, 0.5f);
        tint.style.material_effect = MaterialEffect::tint;
        tint.style.effect_amount = amount;
        tint.submit(buffers.layer);
        EXPECT_EQ(rgba(pixel(buffers.colour, 4, 1, 1)), expected) << "tint " << amount;
    }
}

TEST(Rasteriser, ModelPixelsEraseOrDimTheLightUnderThem) {
    LayerBuffers buffers(8, 4, kRasterNaN);
    // Fills the alpha bytes with 200 as well, so the test can tell erasing, which clears the
    // alpha, from dimming, which keeps it.
    std::fill(buffers.additive.begin(), buffers.additive.end(), 200);
    Tri().at(-1, -1, 4, -1, -1, 9).submit(buffers.layer);  // opaque, left
    Tri blended = Tri().at(4, -1, 20, -1, 4, 9);
    // Opacity 0.25 lets three quarters of the light through: 200 × 0.75 = 150. The two triangles
    // do not overlap at the pixels read, so each shows one effect alone.
    blended.style.opacity = 0.25f;
    blended.submit(buffers.layer);
    EXPECT_EQ(rgba(pixel(buffers.additive, 8, 0, 0)), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(rgba(pixel(buffers.additive, 8, 7, 3)), (std::vector<int>{150, 150, 150, 200}));
}

TEST(Rasteriser, TheMipLevelFollowsTheScreenAreaOfTheTexture) {
    // Four levels with sides 256, 128, 64 and 32, so level 3 is the last that can be chosen.
    std::vector<data::RgbaImage> chain;
    for (std::uint32_t side = 256; side >= 32; side /= 2)
        chain.push_back(image(side, side, std::vector<std::uint8_t>(std::uint64_t{side} * side * 4, 255)));
    struct Case {
        float legs, uvScale;
        std::uint32_t side;
    };
    // Here t is the area in texels and p the area on the screen. Both are half of a square, so t /
    // p is (256 / legs)². Legs of 8 give 1024 and so level floor(0.5 × 10 + 0.5) = 5, which is
    // held to level 3, side 32.
    const Case cases[] = {
        {64, 1, 64},    // t / p = 16: level floor(0.5 × 4 + 0.5) = 2
        {512, 1, 256},  // p >= t: level 0
        {256, 1, 256},  // t / p = 1
        {128, 1, 128},  // t / p = 4: level floor(1.5) = 1
        {8, 1, 32},     // beyond the chain: its last level
        {64, 2, 128},   // uv scale 2 quadruples p
    };
    for (const Case& c : cases) {
        LayerBuffers buffers(600, 600, kRasterNaN);
        // Deferred, so that the triangle stays in the queue, where the level chosen at submission
        // can be read without drawing anything.
        buffers.layer.deferred = 1;
        Tri tri = Tri().at(0, 0, c.legs, 0, 0, c.legs);
        tri.material = world::state::materialOf(chain[0]);
        tri.uv = {{{0, 0}, {1, 0}, {0, 1}}};
        tri.style.mip_levels = chain.data();
        tri.style.mip_count = chain.size();
        tri.style.uv_scale = c.uvScale;
        tri.submit(buffers.layer);
        // Stops the test when nothing was queued, since the next line reads the first item.
        ASSERT_EQ(buffers.layer.queued.count, 1u);
        const QueuedTriangle& queued = buffers.layer.queued.items[0];
        EXPECT_EQ(queued.material.image.width, c.side) << "legs " << c.legs << " uv scale " << c.uvScale;
        EXPECT_EQ(queued.material.textured, 1);
        // The queued copy holds the chosen image as its material and no chain, so the level is not
        // chosen a second time when the queue is filled.
        EXPECT_EQ(queued.style.mip_count, 0u);
    }
}

TEST(Rasteriser, BoundsGrowForTheLayerTheTriangleGoesTo) {
    LayerBuffers buffers(100, 100, kRasterNaN);
    ModelLayer& layer = buffers.layer;
    Tri().at(10.5f, 20.2f, 30.1f, 20.2f, 10.5f, 40.9f).submit(layer);
    EXPECT_EQ(layer.slot_count, 1u);
    // The lower bounds round down, 10.5 to 10 and 20.2 to 20. The upper ones are exclusive,
    // rounded up with one more added, so 40.9 gives 42. The layer's bounds and those of the first
    // slot must agree.
    for (const RasterRect& r : {layer.dirty_bounds, layer.tile_slots[0]}) {
        EXPECT_EQ(r.x0, 10u);
        EXPECT_EQ(r.y0, 20u);
        EXPECT_EQ(r.x1, 32u);  // ceil(30.1) + 1
        EXPECT_EQ(r.y1, 42u);
    }
    Tri light = Tri().at(-5, -5, 5, -5, -5, 5);
    light.style.light_layer = &layer.additive;
    light.submit(layer);
    // The corner at −5 is clamped to the layer's edge, and the one at 5 gives ceil(5) + 1 = 6.
    EXPECT_EQ(layer.light_bounds.x0, 0u);
    EXPECT_EQ(layer.light_bounds.x1, 6u);
    EXPECT_EQ(layer.dirty_bounds.x0, 10u);  // untouched by light
    Tri().at(200, 200, 300, 200, 200, 300).submit(layer);  // off the layer: nothing
    // All three corners lie on the line x = y. Neither this triangle nor the one before it may
    // widen the bounds, or later work would cover pixels that nobody drew.
    Tri().at(1, 1, 50, 50, 99, 99).submit(layer);         // no area: nothing
    EXPECT_EQ(layer.dirty_bounds.x1, 32u);
    EXPECT_EQ(layer.tile_slots[0].y1, 42u);
}

TEST(Rasteriser, BadInputDrawsNothingOrUntextured) {
    {  // an empty layer
        LayerBuffers buffers(0, 0, kRasterNaN);
        Tri().at(-16, -16, 48, -16, -16, 48).submit(buffers.layer);
        EXPECT_TRUE(buffers.layer.dirty_bounds.empty());
    }
    {  // corners far off or not numbers
        LayerBuffers buffers(8, 8, kRasterNaN);
        Tri().at(-1e8f, -1e8f, 3e8f, -1e8f, -1e8f, 3e8f).submit(buffers.layer);
        const auto drawn = coverage(buffers);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), true), 64);
        LayerBuffers huge(8, 8, kRasterNaN);  // beyond any integer: the box is clamped first
        Tri().at(-1e30f, -1e30f, 3e30f, -1e30f, -1e30f, 3e30f).submit(huge.layer);
        // Only the bounds are checked at this size, not the pixels.
        EXPECT_EQ(huge.layer.dirty_bounds.x0, 0u);
        EXPECT_EQ(huge.layer.dirty_bounds.x1, 8u);
        LayerBuffers none(8, 8, kRasterNaN);
        // One NaN or infinite coordinate is enough for the whole triangle to be dropped, although
        // its other corners lie on the layer.
        Tri().at(kRasterNaN, 0, 8, 0, 0, 8).submit(none.layer);
        Tri().at(0, 0, std::numeric_limits<float>::infinity(), 0, 0, 8).submit(none.layer);
        const auto nothing = coverage(none);
        EXPECT_EQ(std::count(nothing.begin(), nothing.end(), true), 0);
    }
    {  // a texture without its pixels, or of no size
        // A 4 by 4 texture needs 64 bytes and this one has 20, so sampling it would read past the
        // end. Both textures must fall back to the untextured grey of 200 rather than drop the
        // triangle.
        const data::RgbaImage shortOne = image(4, 4, std::vector<std::uint8_t>(20, 9));
        const data::RgbaImage empty = image(0, 4, {});
        for (const data::RgbaImage* texture : {&shortOne, &empty}) {
            LayerBuffers buffers(4, 4, kRasterNaN);
            Tri().at(-16, -16, 48, -16, -16, 48).textured(*texture, 0.5f, 0.5f).submit(buffers.layer);
            EXPECT_EQ(rgba(pixel(buffers.colour, 4, 1, 1)), (std::vector<int>{200, 200, 200, 255}));
        }
    }
}

// --- The raster job ---

// 200 random triangles of every path over a layer of the factor's size.
std::vector<Tri> randomScene(std::uint32_t width, std::uint32_t height, std::uint32_t factor,
                             const std::vector<data::RgbaImage>& chain, ModelLayer& layer) {
    // The seed depends on the factor alone, so each call for one factor yields the same triangles,
    // and pictures from separate calls can be compared. The layer is only used for its address:
    // light triangles point into it, so the result has to be submitted to that same layer. The
    // triangles also point into the chain, which must outlive them.
    std::mt19937 random(7 + factor);
    // Centres reach up to 20 pixels beyond the layer, so that clipping at the edges takes part.
    std::uniform_real_distribution<float> x(-20.0f, static_cast<float>(width) + 20.0f);
    std::uniform_real_distribution<float> y(-20.0f, static_cast<float>(height) + 20.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Tri> tris;
    for (int i = 0; i < 200; ++i) {
        Tri tri;
        const float cx = x(random), cy = y(random), size = (5.0f + 60.0f * unit(random)) * static_cast<float>(factor);
        for (int k = 0; k < 3; ++k) {
            // Braced initialisers are evaluated from left to right, which fixes the order in which
            // the random numbers are drawn.
            tri.v[k] = ScreenVertex{cx + size * (unit(random) - 0.5f), cy + size * (unit(random) - 0.5f),
                                    10.0f + 90.0f * unit(random)};
            tri.uv[k] = TexCoord{2.0f * unit(random) - 0.5f, 2.0f * unit(random) - 0.5f};
            tri.light[k] = LightColour{1.2f * unit(random), 1.2f * unit(random), 1.2f * unit(random)};
        }
        // The remainder picks the path. 0 is opaque without a texture and 1 is opaque with one;
        // the others are set in the switch. Path 4 is the additive light without a texture.
        const int path = i % 8;
        if (path != 0 && path != 4) {
            tri.material = world::state::materialOf(chain[0]);
            tri.style.mip_levels = chain.data();
            tri.style.mip_count = chain.size();
        }
        // The periods 3, 5 and 7 share no factor with 8, so within 200 triangles depth writing,
        // wrapping and bias each meet every path.
        tri.style.depth_write = (i % 3) == 0;
        tri.style.wrap = (i % 5) == 0;
        switch (path) {
            case 2: tri.style.opacity = 0.3f + 0.5f * unit(random); break;
            case 3: tri.style.texture_alpha = 1; break;
            case 4: tri.style.light_layer = &layer.additive; break;
            case 5:
                tri.style.light_layer = &layer.screen;
                tri.style.screen_blend = 1;
                break;
            case 6:
                tri.style.material_effect = MaterialEffect::dissolve;
                tri.style.effect_amount = unit(random);
                // Below 1 so that the triangle takes the blended path, as the opaque one ignores
                // dissolve.
                tri.style.opacity = 0.8f;
                break;
            case 7:
                tri.style.material_effect = (i % 16) < 8 ? MaterialEffect::heat : MaterialEffect::tint;
                tri.style.effect_amount = unit(random);
                break;
            default: break;
        }
        tri.style.depth_bias = (i % 7) == 0 ? 0.01f : 0.0f;
        tris.push_back(tri);
    }
    return tris;
}

std::vector<data::RgbaImage> checkerChain() {
    std::vector<data::RgbaImage> chain;
    // Sides 16, 8, 4, 2 and 1; halving 1 gives 0 and ends the loop.
    for (std::uint32_t side = 16; side >= 1; side /= 2) {
        std::vector<std::uint8_t> pixels;
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                const bool light = ((x + y) & 1) != 0;
                // Green is 15 times the side, 240 down to 15, so a wrong mip level changes the
                // picture. The dark squares have alpha 90, which gives the texture alpha path
                // something to blend.
                pixels.insert(pixels.end(), {static_cast<std::uint8_t>(light ? 230 : 20), static_cast<std::uint8_t>(side * 15),
                                             static_cast<std::uint8_t>(light ? 40 : 210),
                                             static_cast<std::uint8_t>(light ? 255 : 90)});
            }
        chain.push_back(image(side, side, std::move(pixels)));
    }
    return chain;
}

struct Layers {
    std::vector<std::uint8_t> colour, additive, screen;
    std::vector<float> depth;
    // Depths are compared as raw bytes because they contain NaN, which == would call different
    // even from itself. The length is taken from this side, so both must come from scenes of the
    // same factor.
    bool operator==(const Layers& other) const {
        return colour == other.colour && additive == other.additive && screen == other.screen &&
               std::memcmp(depth.data(), other.depth.data(), depth.size() * sizeof(float)) == 0;
    }
};

// The scene with a scene depth that varies, coarse holes included, queued
// (or filled at once) and run on a pool of `threads` - 1 workers.
Layers drawScene(std::uint32_t factor, std::uint32_t threads, bool deferred, const ScratchAllocator* scratch = nullptr) {
    // A band has 32 rows and 97 = 3 × 32 + 1, so the last band is a partial one. It stays partial
    // at factors 2 and 4, with 2 and 4 rows.
    const std::uint32_t width = 120 * factor, height = 97 * factor;
    const auto chain = checkerChain();
    LayerBuffers buffers(width, height, kRasterNaN, factor);
    // One pixel in 11 has no depth and asks the coarse layer. The others run from 20 to 99 while
    // the triangles span 10 to 100, so the depth test both accepts and rejects.
    for (std::uint32_t i = 0; i < buffers.depth.size(); ++i)
        buffers.depth[i] = (i % 11) == 0 ? kRasterNaN : 20.0f + static_cast<float>((i * 7919u) % 80u);
    for (std::uint32_t i = 0; i < buffers.coarse.size(); ++i) buffers.coarse[i] = (i % 3) == 0 ? kRasterNaN : 55.0f;
    std::fill(buffers.additive.begin(), buffers.additive.end(), 0);
    // Puts light under every second pixel, so that the erasing and dimming by model pixels are
    // part of the comparison.
    for (std::size_t i = 0; i < buffers.additive.size(); i += 8) buffers.additive[i + 3] = buffers.additive[i] = 90;
    buffers.layer.deferred = deferred ? 1 : 0;
    for (const Tri& tri : randomScene(width, height, factor, chain, buffers.layer)) tri.submit(buffers.layer);
    // One thread means a pool without workers, so the calling thread must fill the bands itself.
    // The chain is still alive here, which the queued triangles need.
    platform::WorkerPool pool(threads - 1);
    runRasterJob(buffers.layer, pool, scratch);
    EXPECT_EQ(buffers.layer.queued.count, 0u);
    return Layers{buffers.colour, buffers.additive, buffers.screen, buffers.depth};
}

TEST(RasterJob, LayersAreBitIdenticalWhateverTheThreadCount) {
    for (const std::uint32_t factor : {1u, 2u, 4u}) {
        const Layers direct = drawScene(factor, 1, false);
        // Equal but empty pictures would prove nothing, so the reference must have a colour byte
        // of 255 and a screen layer that is not all 0.
        ASSERT_NE(std::count(direct.colour.begin(), direct.colour.end(), 255), 0);
        ASSERT_NE(std::count(direct.screen.begin(), direct.screen.end(), 0), static_cast<long>(direct.screen.size()));
        for (const std::uint32_t threads : {1u, 2u, 8u})
            EXPECT_TRUE(drawScene(factor, threads, true) == direct) << "factor " << factor << ", " << threads << " threads";
    }
}

TEST(RasterJob, ABandWithoutScratchFillsItsTrianglesDirectly) {
    // The release does nothing, because no allocation succeeds and there is nothing to give back.
    constexpr ScratchAllocator failing{[](std::uint64_t) -> void* { return nullptr; }, [](void*, std::uint64_t) {}};
    const Layers banded = drawScene(2, 1, true);
    // The banded run before may have left scratch memory with this thread. With no workers in the
    // pool all bands run here, so this one call is enough to bring the failing allocator into use.
    releaseBandScratch();  // so that this thread asks the failing allocator
    EXPECT_TRUE(drawScene(2, 1, true, &failing) == banded);
}

// A heap that refuses after a number of allocations.
struct RefusingHeap {
    int left = 0;
    static void* allocate(void* context, std::uint64_t bytes, std::uint64_t, bool) {
        auto* heap = static_cast<RefusingHeap*>(context);
        // With left = 2 the first two calls succeed and those after them return null. The count
        // goes on falling below 0, so a refusal is final.
        if (heap->left-- <= 0) return nullptr;
        return ::operator new(bytes);
    }
    static void release(void*, void* pointer, std::uint64_t, std::uint64_t) { ::operator delete(pointer); }
};

TEST(RasterJob, AQueueThatCannotGrowKeepsQueueOrder) {
    // Overlapping opaque triangles, each later one over the earlier: only order decides the picture.
    const auto draw = [](int allocations) {
        LayerBuffers buffers(40, 40, kRasterNaN);
        RefusingHeap heap{allocations};
        // Set before the first submission, so that the queue's very first growth already goes
        // through this heap.
        buffers.layer.queued.allocator = world::state::ViewAllocator{&RefusingHeap::allocate, &RefusingHeap::release, &heap};
        buffers.layer.deferred = 1;
        // Red rises and green falls with i, so each triangle has its own colour and one drawn out
        // of turn shows wherever it overlaps another.
        for (int i = 0; i < 30; ++i) {
            const float shade = static_cast<float>(i) / 30.0f;
            Tri().at(static_cast<float>(i), 0, 40, static_cast<float>(i), static_cast<float>(i), 40)
                .lit(shade, 1 - shade, 0.5f)
                .submit(buffers.layer);
        }
        platform::WorkerPool pool(1);
        runRasterJob(buffers.layer, pool);
        return buffers.colour;
    };
    const auto unlimited = draw(1000);
    // The refusal comes at the first, second, third or fourth allocation. Triangles that find no
    // room must still appear over those queued before them.
    for (const int allocations : {0, 1, 2, 3}) EXPECT_EQ(draw(allocations), unlimited) << allocations << " allocations";
}

TEST(RasterJob, HeightOf481GivesSixteenBandsTheLastOfOneRow) {
    LayerBuffers buffers(4, 481, kRasterNaN);
    buffers.layer.deferred = 1;
    // The triangle starts at row 479 and so crosses a band boundary: row 479 is the last of band
    // 14, and row 480 is all of band 15.
    Tri().at(-4, 479, 12, 479, -4, 495).lit(1, 0, 0).submit(buffers.layer);
    RasterJob job;
    job.layer = &buffers.layer;
    // The job borrows the queue's items, so it is filled in after the submission; another one
    // could move them.
    job.triangles = buffers.layer.queued.items;
    job.count = buffers.layer.queued.count;
    // Rounds up: 512 / 32 = 16. Plain division would give 15 and leave row 480 undrawn.
    job.band_count = (481 + 31) / 32;
    EXPECT_EQ(job.band_count, 16u);
    // Called directly and without a pool, so this thread works through the bands.
    rasterModelBands(job);
    EXPECT_EQ(rgba(pixel(buffers.colour, 4, 0, 480)), (std::vector<int>{200, 0, 0, 255}));
    EXPECT_EQ(rgba(pixel(buffers.colour, 4, 0, 479)), (std::vector<int>{200, 0, 0, 255}));
    // The centre of row 478 lies at 478.5, above the top edge at 479, so the pixel must stay
    // empty.
    EXPECT_EQ(pixel(buffers.colour, 4, 0, 478)[3], 0);
}

}  // namespace
}  // namespace halvren::render::raster
