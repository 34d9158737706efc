/*
 * Checks the pixels that the frame drawing helpers leave behind. The PostChain tests run
 * applyPostStep on byte buffers in memory, so the arithmetic of the steps is checked without a
 * renderer. The FrameOpsTest cases draw through SDL's software renderer into a surface and read it
 * back, often just inside and just outside an edge, so that an area one pixel off fails. They
 * share the base fixture's renderer, so a viewport or draw colour set in a test stays in force for
 * its later calls.
 */
#include "ui/screens/frame_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/software_renderer.h"

namespace halvren::ui {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A w × h ABGR8888 image of one colour.
std::vector<std::uint8_t> flatImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> pixels;
    // Alpha is 77, neither 0 nor 255, so a step that cleared it or made it opaque would show in
    // the compared strings.
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b, 77});
    return pixels;
}

// Rows are taken as tightly packed, w × 4 bytes each, and x and y must lie inside the image
// because nothing checks them.
std::string rgbaAt(const std::vector<std::uint8_t>& pixels, int w, int x, int y) {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// The default rgb of ones keeps the channel factors neutral, so a case that passes only k tests k
// alone.
rules::PostStep step(rules::PostProgram program, float k, rules::RowVec3 rgb = {1, 1, 1}) {
    rules::PostStep s;
    s.program = program;
    s.k = k;
    s.rgb = rgb;
    return s;
}

// Each step clamps and cuts its bytes; alpha is never touched; a NaN or an
// infinity ends as a clamped channel.
TEST(PostChain, StepsGiveClampedBytes) {
    using P = rules::PostProgram;
    struct Case {
        const char* what;
        rules::PostStep step;
        std::uint8_t r, g, b;
        const char* expected;  // pixel (0, 0) of a 2 × 2 image
    };
    // With k 5 red lies above the grey value and is pushed past 255, while green and blue lie
    // below it and go under 0: hence 255,0,0. A single NaN or infinite red factor must black out
    // all three channels, not red alone. Vignette k -4 gives the factor 1 + 1 = 2, so 200,100,40
    // becomes 400,200,80 and only red is clamped.
    const Case cases[] = {
        // t = 0.299 × 255 = 76.245: k 0 turns the pixel grey.
        {"grade k 0 greys", step(P::grade, 0), 255, 0, 0, "76,76,76,77"},
        {"grade k 1 keeps", step(P::grade, 1), 12, 200, 99, "12,200,99,77"},
        {"grade rgb factors saturate", step(P::grade, 1, {4, 0.5f, 1}), 100, 100, 100, "255,50,100,77"},
        {"grade far past 1 stays in range", step(P::grade, 5), 255, 0, 0, "255,0,0,77"},
        {"grade NaN k", step(P::grade, kNaN), 10, 20, 30, "0,0,0,77"},
        {"grade NaN rgb", step(P::grade, 1, {kNaN, 1, 1}), 10, 20, 30, "0,0,0,77"},
        {"grade infinite rgb", step(P::grade, 1, {kInf, 1, 1}), 10, 20, 30, "0,0,0,77"},
        {"grade infinite k", step(P::grade, kInf), 200, 20, 30, "255,0,0,77"},
        // Pixel (0, 0) of 2 × 2: u = v = 0.25, factor 1 - 0.5 × k × 0.5.
        {"vignette k 1", step(P::vignette, 1), 200, 100, 40, "150,75,30,77"},
        {"vignette k -4 brightens to the top", step(P::vignette, -4), 200, 100, 40, "255,200,80,77"},
        {"vignette infinite k", step(P::vignette, kInf), 200, 100, 40, "0,0,0,77"},
        // Row 0: trunc(0 × 480 / 2) = 0 is even.
        {"scanlines leave even rows", step(P::scanlines, 0.5f), 200, 100, 40, "200,100,40,77"},
    };
    for (const Case& c : cases) {
        // applyPostStep overwrites the buffer it is given, so each case needs a fresh image.
        std::vector<std::uint8_t> pixels = flatImage(2, 2, c.r, c.g, c.b);
        // The 8 is the row length in bytes: 2 pixels × 4.
        applyPostStep(pixels.data(), 2, 2, 8, c.step);
        EXPECT_EQ(rgbaAt(pixels, 2, 0, 0), c.expected) << c.what;
    }
}

TEST(PostChain, ScanlinesDarkenOddBandsOfA480LineFrame) {
    // 960 rows: trunc(j × 480 / 960) is odd for rows 2, 3, 6, 7, ...
    std::vector<std::uint8_t> pixels = flatImage(1, 960, 200, 100, 41);
    applyPostStep(pixels.data(), 1, 960, 4, step(rules::PostProgram::scanlines, 0.5f));
    for (int j : {0, 1, 4, 5, 956, 957}) EXPECT_EQ(rgbaAt(pixels, 1, 0, j), "200,100,41,77") << j;
    // Row 958 falls in band 479, which is odd. Blue starts at 41 so that the halving leaves a
    // fraction: 20.5 must be cut to 20, not rounded up.
    for (int j : {2, 3, 6, 7, 958, 959}) EXPECT_EQ(rgbaAt(pixels, 1, 0, j), "100,50,20,77") << j;
    // A NaN k blacks the odd rows out rather than converting NaN.
    std::vector<std::uint8_t> nan = flatImage(1, 480, 200, 100, 41);
    applyPostStep(nan.data(), 1, 480, 4, step(rules::PostProgram::scanlines, kNaN));
    EXPECT_EQ(rgbaAt(nan, 1, 0, 0), "200,100,41,77");
    EXPECT_EQ(rgbaAt(nan, 1, 0, 1), "0,0,0,77");
}

TEST(PostChain, EachStepWorksOnThePreviousStepsBytes) {
    // The grade saturates 100 × 4 at 255 before the scanline halves it: 127,
    // where a chain kept in floats would give 200.
    std::vector<std::uint8_t> pixels = flatImage(1, 480, 100, 100, 100);
    const rules::PostStep steps[] = {step(rules::PostProgram::grade, 1, {4, 4, 4}),
                                     step(rules::PostProgram::scanlines, 0.5f)};
    for (const rules::PostStep& s : steps) applyPostStep(pixels.data(), 1, 480, 4, s);
    // Row 0 is in an even band, so it shows the grade's result alone; row 1 shows both steps.
    EXPECT_EQ(rgbaAt(pixels, 1, 0, 0), "255,255,255,77");
    EXPECT_EQ(rgbaAt(pixels, 1, 0, 1), "127,127,127,77");
}

class FrameOpsTest : public testing::SoftwareRendererTest {
protected:
    FrameOpsTest() : SoftwareRendererTest(1300) {}
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        // The debug box is checked as a translucent fill; without blending such a fill would
        // replace the pixels under it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    // SDL_RenderClear ignores the viewport, so this paints the whole target even when a test has
    // narrowed the viewport.
    void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
        SDL_RenderClear(renderer_);
    }
    // SDL queues its draw calls, so they are flushed before the surface is read. Coordinates count
    // from the surface's corner, not the viewport's, and alpha is left out of the string.
    std::string pixel(int x, int y) {
        SDL_FlushRenderer(renderer_);
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(surface_, x, y, &r, &g, &b, &a);
        return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
    }
};

TEST_F(FrameOpsTest, DebugLineUpTo159BytesOnItsBox) {
    fill(255, 255, 255);
    // Spaces leave no glyph pixels, so the samples show the box alone: black at alpha 170 over
    // white leaves 255 × 85 / 255 = 85.
    drawDebugLine(renderer_, 10, 10, std::string(159, ' '));
    // The box runs from (7, 8) to 8 × 159 + 6 wide and 12 high, in alpha 170.
    EXPECT_EQ(pixel(7, 8), "85,85,85");
    // The last column is 7 + 1278 - 1 = 1284 and the last row 8 + 12 - 1 = 19; the checks after it
    // sample one pixel beyond the box on the right, left and bottom.
    EXPECT_EQ(pixel(7 + 8 * 159 + 5, 19), "85,85,85");
    EXPECT_EQ(pixel(7 + 8 * 159 + 6, 19), "255,255,255");
    EXPECT_EQ(pixel(6, 8), "255,255,255");
    EXPECT_EQ(pixel(7, 20), "255,255,255");

    fill(255, 255, 255);
    drawDebugLine(renderer_, 10, 10, std::string(160, ' '));
    // One byte past the limit drops the whole line, box included, instead of shortening it.
    EXPECT_EQ(pixel(7, 8), "255,255,255");
}

TEST_F(FrameOpsTest, FrameViewportOnlyInAWideFrame) {
    const SDL_Rect own{5, 6, 70, 80};
    SDL_SetRenderViewport(renderer_, &own);
    // With both offsets 0 the caller's own viewport must survive.
    setFrameViewport(renderer_, 0, 0);
    SDL_Rect now{};
    SDL_GetRenderViewport(renderer_, &now);
    EXPECT_EQ(now.x, 5);
    EXPECT_EQ(now.w, 70);
    setFrameViewport(renderer_, 40.7f, 30);
    SDL_GetRenderViewport(renderer_, &now);
    // The fraction of 40.7 is cut, not rounded.
    EXPECT_EQ(now.x, 40);
    EXPECT_EQ(now.y, 60);
    EXPECT_EQ(now.w, 640);
    EXPECT_EQ(now.h, 480);
}

TEST_F(FrameOpsTest, CaptureTakesTheViewport) {
    fill(0, 0, 255);
    const SDL_Rect part{100, 50, 30, 20};
    SDL_SetRenderViewport(renderer_, &part);
    SDL_SetRenderDrawColor(renderer_, 255, 0, 0, 255);
    // A null rectangle fills the current viewport only, so red covers the part and blue stays
    // around it. A capture from the wrong place would bring blue along.
    SDL_RenderFillRect(renderer_, nullptr);
    platform::TextureHandle shot = captureScreenTexture(renderer_);
    ASSERT_TRUE(shot);
    float w = 0, h = 0;
    SDL_GetTextureSize(shot.get(), &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    // Drawn back elsewhere it is all red.
    SDL_SetRenderViewport(renderer_, nullptr);
    // The target has the texture's own size, so nothing is scaled and (29, 19) is the capture's
    // last pixel.
    const SDL_FRect dst{0, 0, 30, 20};
    SDL_RenderTexture(renderer_, shot.get(), nullptr, &dst);
    EXPECT_EQ(pixel(0, 0), "255,0,0");
    EXPECT_EQ(pixel(29, 19), "255,0,0");
    EXPECT_EQ(pixel(30, 19), "0,0,255");
}

TEST_F(FrameOpsTest, SpriteFrameOutsideItsSetDrawsNothing) {
    data::TextureSet set;
    data::RgbaImage image;
    image.width = image.height = 2;
    image.pixels.assign(16, 255);
    ASSERT_TRUE(data::addTextureToSet(set, renderer_, image));
    fill(0, 0, 0);
    // An index past the end is not an error: the call still returns true. The set holds one image,
    // so 1 is the first index outside it.
    EXPECT_TRUE(drawSpriteFrame(set, renderer_, 1, 0, 0));
    // This is the largest std::size_t, for which a bounds check that added 1 would wrap round to
    // 0.
    EXPECT_TRUE(drawSpriteFrame(set, renderer_, static_cast<std::size_t>(-1), 0, 0));
    EXPECT_EQ(pixel(0, 0), "0,0,0");
    EXPECT_TRUE(drawSpriteFrame(set, renderer_, 0, 3, 4));
    EXPECT_EQ(pixel(3, 4), "255,255,255");
    EXPECT_EQ(pixel(4, 5), "255,255,255");
    EXPECT_EQ(pixel(5, 5), "0,0,0");
}

TEST_F(FrameOpsTest, PostChainFiltersTheViewportAndKeepsItsTexture) {
    fill(0, 0, 255);
    const SDL_Rect part{10, 10, 40, 30};
    SDL_SetRenderViewport(renderer_, &part);
    SDL_SetRenderDrawColor(renderer_, 255, 0, 0, 255);
    SDL_RenderFillRect(renderer_, nullptr);
    // The handle starts empty; the first applyPostChain call fills it, and the caller keeps it
    // between calls.
    platform::TextureHandle filter;
    const rules::PostStep grey[] = {step(rules::PostProgram::grade, 0)};
    applyPostChain(renderer_, filter, grey);
    ASSERT_TRUE(filter);
    EXPECT_EQ(pixel(10, 10), "76,76,76");
    EXPECT_EQ(pixel(49, 39), "76,76,76");
    EXPECT_EQ(pixel(9, 10), "0,0,255");  // outside the viewport

    // A second call with an unchanged viewport must reuse the texture, which the equal pointer
    // shows. One more column no longer fits the 40 pixel width, so the last call has to leave a
    // texture 41 wide.
    SDL_Texture* first = filter.get();
    applyPostChain(renderer_, filter, grey);
    EXPECT_EQ(filter.get(), first);
    const SDL_Rect larger{10, 10, 41, 30};
    SDL_SetRenderViewport(renderer_, &larger);
    applyPostChain(renderer_, filter, grey);
    float w = 0, h = 0;
    SDL_GetTextureSize(filter.get(), &w, &h);
    EXPECT_EQ(w, 41);
}

}  // namespace
}  // namespace halvren::ui
