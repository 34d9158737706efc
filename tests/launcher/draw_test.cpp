/*
 * Checks how the launcher turns layout commands into pixels and how its scrollbars follow the
 * pointer. The outline tests compare computed points, while the drawing tests render into a small
 * memory surface through a software renderer and read the pixels back. The scrollbar tests add a
 * layout pass: a frame applies the drag, lays out the pane and then draws it. The bars kept in the
 * launcher state after one frame are what the next frame tests a press against, so a frame has to
 * run before the pointer can grab a thumb.
 */
#include "launcher/draw.h"

// g++ 12 warns about designated initializers that leave members at their
// defaults.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace halvren::launcher {
namespace {

using layout::Color;
using layout::CommandType;
using layout::ElementDeclaration;
using layout::Rect;
using layout::RenderCommand;
using layout::Vec2;

// The tolerance absorbs the float rounding of the sines and cosines behind the points.
void expectPoint(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
}

TEST(RoundedOutline, CornersRunClockwiseFromTheTopLeft) {
    const auto p = roundedOutline({10, 20, 100, 50}, layout::radius(10), 0);
    // Nine points make a corner: 0 to 8 top left, 9 to 17 top right, 18 to 26 bottom right and 27
    // to 35 bottom left.
    const std::pair<int, Vec2> expected[] = {
        {0, {10, 30}},  {8, {20, 20}},  {9, {100, 20}}, {17, {110, 30}},
        {18, {110, 60}}, {26, {100, 70}}, {27, {20, 70}}, {35, {10, 60}},
    };
    for (const auto& [index, point] : expected) expectPoint(p[static_cast<std::size_t>(index)], point, std::to_string(index));
    // Steps of pi/16 about the top left centre (20, 30).
    const float a = std::numbers::pi_v<float> * (1 + 1.0f / 16);
    // With y growing downwards, pi points left and larger angles turn towards the top. One step
    // past pi gives about (10.19, 28.05).
    expectPoint(p[1], {20 + 10 * std::cos(a), 30 + 10 * std::sin(a)}, "second point");
}

TEST(RoundedOutline, RadiiGrowWithTheOffsetAndAreCappedAtHalfTheShorterSide) {
    struct Case {
        const char* name;
        Rect rect;
        layout::CornerRadius radii;
        float offset;
        int index;
        Vec2 point;
    };
    // The radii are listed top left, top right, bottom left, bottom right, while the outline
    // visits bottom right before bottom left. An offset moves the edges and the radius together:
    // offset 2 turns the box into (8, 18, 104, 54) with radius 12, so point 0 is (8, 18 + 12). A
    // radius of 40 on a height of 50 is cut to 25, which puts point 0 at y = 20 + 25.
    const Case cases[] = {
        {"capped at half the height", {10, 20, 100, 50}, layout::radius(40), 0, 0, {10, 45}},
        {"grown by the offset", {10, 20, 100, 50}, layout::radius(10), 2, 0, {8, 30}},
        {"grown top", {10, 20, 100, 50}, layout::radius(10), 2, 8, {20, 18}},
        {"a square corner stays square", {10, 20, 100, 50}, {0, 10, 10, 10}, 2, 4, {8, 18}},
        {"shrunk past its radius: square", {10, 20, 100, 50}, layout::radius(3), -5, 4, {15, 25}},
        {"the inner edge of a border", {0, 0, 24, 24}, layout::radius(12), -1, 0, {1, 12}},
        {"top right alone", {0, 0, 40, 40}, {0, 8, 0, 0}, 0, 9, {32, 0}},
        {"bottom left alone", {0, 0, 40, 40}, {0, 0, 6, 0}, 0, 35, {0, 34}},
    };
    for (const Case& c : cases) {
        expectPoint(roundedOutline(c.rect, c.radii, c.offset)[static_cast<std::size_t>(c.index)], c.point, c.name);
    }
    // A 24 × 24 box of radius 12 is a circle: every point 12 from the centre.
    for (const Vec2 q : roundedOutline({0, 0, 24, 24}, layout::radius(12), 0)) {
        EXPECT_NEAR(std::hypot(q.x - 12, q.y - 12), 12, 1e-4);
    }
}

// A software renderer on a small RGBA surface, cleared to black.
class DrawTest : public ::testing::Test {
protected:
    // The arena is sized for the same 64 elements that the layout is started with; the two numbers
    // have to change together. The renderer draws straight into surface_, which is why tests can
    // read its pixels.
    void SetUp() override {
        surface_ = SDL_CreateSurface(100, 60, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        state_.renderer = renderer_;
        arena_.resize(layout::Layout::minMemorySize(64));
        ASSERT_TRUE(layout_.init(arena_, {100, 60}, {}, 64));
        state_.layout = &layout_;
    }
    // Textures go before the renderer that made them, since destroying a renderer also frees its
    // textures. The surface goes last because the renderer draws into it.
    void TearDown() override {
        state_.homeArt.reset();  // before its renderer
        for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroySurface(surface_);
    }
    // Presenting flushes the queued draw calls; without it the surface could still hold older
    // pixels. Rows are found by the pitch, which may exceed 100 × 4 bytes. Nothing checks the
    // range: x must be 0 to 99 and y 0 to 59.
    const std::uint8_t* pixel(int x, int y) {
        SDL_RenderPresent(renderer_);
        return static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    }
    // Alpha is left out because the black background is itself opaque.
    bool lit(int x, int y) {
        const std::uint8_t* p = pixel(x, y);
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    }
    void expectRgb(int x, int y, int r, int g, int b, int tolerance, const std::string& what) {
        const std::uint8_t* p = pixel(x, y);
        EXPECT_NEAR(p[0], r, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], g, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], b, tolerance) << what << " at " << x << "," << y;
    }
    // A static texture of w × h, each pixel from `colour(x, y)`.
    SDL_Texture* texture(int w, int h, const std::function<Color(int, int)>& colour) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w * h * 4));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Color c = colour(x, y);
                std::uint8_t* p = &bytes[static_cast<std::size_t>((y * w + x) * 4)];
                p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.b), p[3] = static_cast<std::uint8_t>(c.a);
            }
        }
        // RGBA32 means the byte order R, G, B, A on any platform, matching how the bytes were
        // filled in above.
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, bytes.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // TearDown destroys what is listed here, so a test that hands a texture to another owner
        // has to take it off the list again.
        textures_.push_back(t);
        return t;
    }
    static RenderCommand command(CommandType type, Rect box, Color color = {}) {
        RenderCommand c;
        c.type = type;
        c.box = box;
        c.color = color;
        return c;
    }
    // The id depends only on the number, so a start and an end given the same number form a pair.
    static RenderCommand clip(CommandType type, Rect box, std::uint32_t id) {
        RenderCommand c = command(type, box);
        c.id = layout::idOf("clip", id);
        return c;
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
    std::vector<std::byte> arena_;
    layout::Layout layout_;
    LauncherState state_;
};

TEST_F(DrawTest, A24By24BoxOfRadius12IsACircleAndALargerRadiusIsCapped) {
    // Radius 40 is more than half of the 24-pixel side and must give the same circle as 12.
    for (const float r : {12.0f, 40.0f}) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        fillRoundedRect(renderer_, {20, 20, 24, 24}, layout::radius(r), {255, 255, 255, 255});
        for (int y = 14; y < 50; ++y) {
            for (int x = 14; x < 50; ++x) {
                // Distance from the pixel's centre to the circle's centre, 20 + 12 = 32 on both
                // axes. The box corner (20, 20) lies 16.3 away and must stay black. Pixels between
                // 10.5 and 13.7 are not judged, as the edge may cover them partly.
                const double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
                const std::uint8_t value = pixel(x, y)[0];
                // The software rasteriser samples half a pixel off the centre.
                if (d < 10.5) {
                    EXPECT_GE(value, 250) << "inside at " << x << "," << y << " radius " << r;
                } else if (d > 13.7) {
                    EXPECT_EQ(value, 0) << "outside at " << x << "," << y << " radius " << r;
                }
            }
        }
    }
}

TEST_F(DrawTest, BordersAreARingWhenRoundAndEvenElseFourRectangles) {
    RenderCommand uneven = command(CommandType::border, {10, 10, 30, 20}, {255, 0, 0, 255});
    uneven.cornerRadius = layout::radius(6);
    // Left, right, top, bottom. In the box from (10, 10) to (40, 30) this lights column 10,
    // columns 38 and 39, rows 10 to 12 and rows 26 to 29; the checks below sit on both sides of
    // each limit.
    uneven.borderWidth = {1, 2, 3, 4};
    drawRenderCommands(state_, std::span(&uneven, 1));
    EXPECT_TRUE(lit(10, 10)) << "square corner";
    EXPECT_TRUE(lit(25, 12));
    EXPECT_FALSE(lit(25, 13));
    EXPECT_TRUE(lit(10, 20));
    EXPECT_FALSE(lit(11, 20));
    EXPECT_TRUE(lit(38, 20));
    EXPECT_FALSE(lit(37, 20));
    EXPECT_TRUE(lit(25, 26));
    EXPECT_FALSE(lit(25, 25));

    RenderCommand ring = command(CommandType::border, {50, 10, 30, 20}, {0, 255, 0, 255});
    ring.cornerRadius = layout::radius(6);
    // Equal widths on all sides let the radius take effect, unlike the uneven border above, whose
    // corner pixel is lit.
    ring.borderWidth = layout::outside(2);
    drawRenderCommands(state_, std::span(&ring, 1));
    // The edges only need to reach 100, which leaves room for pixels the ring covers partly.
    EXPECT_GE(pixel(65, 10)[1], 100) << "top edge";
    EXPECT_GE(pixel(65, 29)[1], 100) << "bottom edge";
    EXPECT_GE(pixel(50, 20)[1], 100) << "left edge";
    EXPECT_GE(pixel(79, 20)[1], 100) << "right edge";
    EXPECT_FALSE(lit(65, 14)) << "inside the ring";
    EXPECT_FALSE(lit(50, 10)) << "the rounded corner";
}

TEST_F(DrawTest, NestedClipsDrawOnlyInsideBothAndEndBackToNone) {
    const RenderCommand fill = command(CommandType::rectangle, {0, 0, 100, 60}, {255, 0, 0, 255});
    const std::vector<RenderCommand> commands = {
        clip(CommandType::clipStart, {0, 0, 40, 40}, 1), clip(CommandType::clipStart, {20.6f, 20.4f, 40, 10.2f}, 2),
        fill,  clip(CommandType::clipEnd, {}, 2), clip(CommandType::clipEnd, {}, 1),
        command(CommandType::rectangle, {90, 50, 10, 10}, {0, 0, 255, 255}),
    };
    // The inner clip becomes x 20 to 59 and y 20 to 30. Cut by the outer one, the red fill may
    // touch x 20 to 39 and y 20 to 30.
    drawRenderCommands(state_, commands);
    EXPECT_TRUE(lit(20, 20)) << "the start is floored";
    EXPECT_TRUE(lit(39, 30)) << "the height is ceiled: 20 + 11";
    EXPECT_FALSE(lit(39, 31));
    EXPECT_FALSE(lit(19, 25));
    EXPECT_FALSE(lit(40, 25)) << "outside the outer clip";
    EXPECT_FALSE(lit(10, 10)) << "outside the inner clip";
    EXPECT_TRUE(lit(95, 55)) << "no clip after both ended";

    // Clips that do not overlap leave nothing to draw in.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const std::vector<RenderCommand> apart = {
        clip(CommandType::clipStart, {0, 0, 10, 10}, 1), clip(CommandType::clipStart, {30, 30, 10, 10}, 2), fill,
        clip(CommandType::clipEnd, {}, 2), clip(CommandType::clipEnd, {}, 1),
    };
    // An empty overlap has to stay a clip. If it were taken for no clip at all, the fill would
    // cover the whole surface.
    drawRenderCommands(state_, apart);
    // Every third pixel in both directions is enough to notice a fill, and the first lit one ends
    // the test.
    for (int y = 0; y < 60; y += 3) {
        for (int x = 0; x < 100; x += 3) ASSERT_FALSE(lit(x, y)) << x << "," << y;
    }
}

TEST_F(DrawTest, ANinthClipIsNotPushedAndItsEndKeepsTheEighth) {
    std::vector<RenderCommand> commands;
    for (std::uint32_t i = 0; i < 9; ++i) {
        const float inset = static_cast<float>(i);
        // Clip i is inset by i pixels on every side, so the first pixel drawn tells which clip was
        // in force.
        commands.push_back(clip(CommandType::clipStart, {inset, inset, 100 - 2 * inset, 60 - 2 * inset}, i));
    }
    // The end of the ninth clip comes while eight are held. Popping on it would bring back inset
    // 6, and (6, 30) would light up.
    commands.push_back(clip(CommandType::clipEnd, {}, 8));
    // Drawn under the eighth clip (inset 7), not the seventh (inset 6).
    commands.push_back(command(CommandType::rectangle, {0, 0, 100, 60}, {255, 255, 255, 255}));
    // Comparing before the decrement lets the unsigned counter run from 7 down to 0 and stop
    // without wrapping round.
    for (std::uint32_t i = 8; i-- > 0;) commands.push_back(clip(CommandType::clipEnd, {}, i));
    drawRenderCommands(state_, commands);
    EXPECT_TRUE(lit(7, 7));
    EXPECT_FALSE(lit(6, 30));
    EXPECT_FALSE(lit(30, 6));
}

TEST_F(DrawTest, ImagesFitTheirBoxAndIconsAreTintedForOneDraw) {
    SDL_Texture* white = texture(10, 10, [](int, int) { return Color{255, 255, 255, 255}; });
    // The 10 × 10 texture is scaled by 2, the largest factor that fits a height of 20. Centred in
    // 40 it covers x 10 to 29, so 9 and 30 stay black. The red colour must not show, because the
    // command carries no icon marker.
    RenderCommand image = command(CommandType::image, {0, 0, 40, 20}, {255, 0, 0, 255});
    image.texture = white;
    drawRenderCommands(state_, std::span(&image, 1));
    expectRgb(15, 10, 255, 255, 255, 0, "a plain image is not tinted");
    EXPECT_FALSE(lit(9, 10)) << "fitted to 20 × 20 and centred";
    EXPECT_FALSE(lit(30, 10));

    // Only the box and the marker change, so the red result comes from the marker. The picture now
    // covers x 60 to 79.
    image.box = {50, 0, 40, 20};
    image.userData = iconMarker();
    drawRenderCommands(state_, std::span(&image, 1));
    expectRgb(70, 10, 255, 0, 0, 0, "an icon takes its element's colour");
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetTextureColorMod(white, &r, &g, &b);
    // Colour modulation stays with a texture until it is changed, so a leftover tint would stain
    // later draws. Green tells: the red tint would leave it at 0, while red is 255 either way.
    // Starting from 0 also makes a failed query show.
    EXPECT_EQ(g, 255) << "the tint is reset after the draw";
}

TEST_F(DrawTest, BackgroundArtWithoutHomeArt) {
    RenderCommand home = command(CommandType::custom, {0, 0, 100, 60});
    home.customTag = homeBackgroundTag;
    drawRenderCommands(state_, std::span(&home, 1));
    expectRgb(50, 5, 17, 20, 17, 1, "home, upper part");
    // The last row is darker by 3 or 4 in each channel, so a tolerance of 1 still keeps it apart
    // from the upper part.
    expectRgb(50, 59, 14, 16, 13, 1, "home, the bottom shade");

    RenderCommand settings = home;
    settings.customTag = settingsBackgroundTag;
    drawRenderCommands(state_, std::span(&settings, 1));
    // Without art both ends show the same fill, so the shade over it makes no visible difference.
    expectRgb(10, 30, 20, 22, 19, 0, "settings, left part");
    expectRgb(99, 30, 20, 22, 19, 1, "settings, right edge");
}

TEST_F(DrawTest, BackgroundArtCoversTheBoxFromItsRightEdge) {
    // Wider than the box: scaled by 3 to cover its height, only its right part shows.
    SDL_Texture* art = texture(60, 20, [](int x, int) { return x < 30 ? Color{0, 0, 0, 255} : Color{255, 255, 255, 255}; });
    textures_.pop_back();  // the state owns it
    state_.homeArt.reset(art);
    RenderCommand home = command(CommandType::custom, {0, 0, 100, 60});
    home.customTag = homeBackgroundTag;
    drawRenderCommands(state_, std::span(&home, 1));
    // At 60 % of the width the shade's alpha is 0.6 - 0.4 × 3 / 43.
    const double alpha = 0.6 - 0.4 * 3.5 / 43;
    // The centre of pixel 60 is 60.5, which is 3.5 into the 43 pixels from 57 to the right edge.
    // That gives an alpha of about 0.567 and 255 × 0.433 + 17 × 0.567, about 120. Green ends 2
    // higher because its fill is 20, not 17.
    const int expected = static_cast<int>(std::lround(255 * (1 - alpha) + 17 * alpha));
    expectRgb(60, 5, expected, expected + 2, expected, 4, "the art's white right half");
    expectRgb(1, 5, 17, 20, 17, 2, "the left edge is covered");

    RenderCommand settings = home;
    settings.customTag = settingsBackgroundTag;
    drawRenderCommands(state_, std::span(&settings, 1));
    expectRgb(10, 30, 20, 22, 19, 0, "settings, left part");
    // 0.23 of white over the fill, then the shade at 0.87 near the right edge.
    const double under = 0.23 * 255 + 0.77 * 17;
    // The art at 0.23 over a fill of 17 gives about 71.7, and the shade brings that to about 27.
    // The bare fill of 20 is outside the tolerance, so this also proves that the art is visible.
    expectRgb(99, 30, static_cast<int>(std::lround(0.87 * 20 + 0.13 * under)), 29, 26, 4, "settings, right edge");
    // The alpha set on the texture to draw it faintly would also weaken the home page, which uses
    // the same texture. The starting 0 makes a failed query show.
    float alphaMod = 0;
    SDL_GetTextureAlphaModFloat(state_.homeArt.get(), &alphaMod);
    EXPECT_FLOAT_EQ(alphaMod, 1.0f);
}

// A 100 × 104 pane at (10, 20) that scrolls 300 high content vertically, laid out
// with its registration as the launcher does.
class ScrollbarTest : public DrawTest {
protected:
    // One launcher frame. The drag is applied first so that the position it sets is used by the
    // layout of the same frame; after the layout it would show one frame late.
    void frame(float contentHeight = 300) {
        updateScrollbarDrag(state_);
        layout_.beginLayout();
        ElementDeclaration outer;
        // Left, right, top, bottom: this puts the pane at (10, 20).
        outer.layout.padding = {10, 0, 20, 0};
        layout_.openElement(outer);
        ElementDeclaration pane;
        pane.id = layout::idOf("pane");
        pane.layout.sizing = {layout::fixed(100), layout::fixed(104)};
        // Registering makes the pane known to the scrollbar code and gives the offset that shifts
        // its content, so it has to happen before the pane is opened.
        pane.clip = {.vertical = true, .childOffset = registerScrollContainer(state_, pane.id)};
        layout_.openElement(pane);
        ElementDeclaration content;
        content.layout.sizing = {layout::fixed(100), layout::fixed(contentHeight)};
        layout_.openElement(content);
        layout_.closeElement();
        layout_.closeElement();
        layout_.closeElement();
        const auto laid = layout_.endLayout();
        commands_.assign(laid.begin(), laid.end());
        drawRenderCommands(state_, commands_);
    }
    // The reference leads into the shared state, so the record behind it changes as frames run.
    // The count is only an EXPECT because a fatal assertion needs a function that returns void.
    const ScrollbarRecord& bar() {
        EXPECT_EQ(state_.scroll.barCount, 1u);
        return state_.scroll.bars[0];
    }
    // Offsets are zero or negative, since scrolling down moves the content up. With 300 high
    // content in a 104 high pane the end is -196.
    float scroll() { return layout_.scrollOffset(layout::idOf("pane")).y; }
    // The scrollbar code reads the pointer from the state and the layout keeps its own, so both
    // are set together.
    void pointer(float x, float y, bool down) {
        state_.pointer = {x, y};
        state_.pointerDown = down;
        layout_.setPointerState(state_.pointer, down);
    }
    std::vector<RenderCommand> commands_;
};

TEST_F(ScrollbarTest, TheBarLiesAtTheRightEdgeWithAThumbForTheVisiblePart) {
    frame();
    ASSERT_EQ(state_.scroll.barCount, 1u);
    const ScrollbarRecord& b = bar();
    EXPECT_TRUE(b.vertical);
    EXPECT_FALSE(b.dragged);
    EXPECT_EQ(b.container, layout::idOf("pane"));
    // The track keeps 2 pixels from the pane's top, bottom and right edge: 104 - 4 = 100 high,
    // starting at y 22 and x 110 - 2 - 6 = 102. The thumb takes the visible share of it, about
    // 34.67.
    const float track = 100, thumb = 104 * track / 300;
    EXPECT_FLOAT_EQ(b.track.x, 102);
    EXPECT_FLOAT_EQ(b.track.y, 22);
    EXPECT_FLOAT_EQ(b.track.width, 6);
    EXPECT_FLOAT_EQ(b.track.height, track);
    EXPECT_FLOAT_EQ(b.thumb.y, 22);
    EXPECT_FLOAT_EQ(b.thumb.height, thumb);

    ASSERT_TRUE(layout_.setScrollPosition(layout::idOf("pane"), {0, -98}));
    // A new scroll position does not move the recorded bar by itself, so the bars are gathered
    // again without a new layout. 98 of 196 is half way, which puts the thumb at about 54.67.
    collectScrollbars(state_);
    EXPECT_FLOAT_EQ(bar().thumb.y, 22 + (track - thumb) * 98 / 196);

    // A short thumb is held at 24; content that fits has no bar.
    frame(2000);
    // The visible share would be only 104 × 100 / 2000 = 5.2 pixels.
    EXPECT_FLOAT_EQ(bar().thumb.height, 24);
    // Half a pixel more than the pane still counts as fitting.
    frame(104.5f);
    EXPECT_EQ(state_.scroll.barCount, 0u);
}

TEST_F(ScrollbarTest, DraggingTheThumbMovesTheScrollPositionByTheFraction) {
    frame();
    const float thumb = 104.0f * 100 / 300;
    pointer(105, 30, true);  // on the thumb, 8 below its start
    // This frame finds the press on the bar from the frame before. Taking hold must not move
    // anything, so the offset is still 0.
    frame();
    EXPECT_TRUE(state_.scroll.drag.dragging);
    EXPECT_FLOAT_EQ(state_.scroll.drag.grabOffset, 8);
    EXPECT_FLOAT_EQ(scroll(), 0);
    EXPECT_TRUE(bar().dragged);

    pointer(105, 60, true);
    frame();
    // The thumb can travel 100 - 34.67 = 65.33 pixels. Its start is wanted at 60 - 8 = 52, 30
    // below the track's start, so the fraction is about 0.459 and the offset -90.
    const float f = (60 - 8 - 22) / (100 - thumb);
    EXPECT_NEAR(scroll(), -f * 196, 1e-3);

    pointer(105, 500, true);  // far past the end: the last row shows
    frame();
    // The fraction is capped at 1, so the content never scrolls past its last row.
    EXPECT_FLOAT_EQ(scroll(), -196);
    expectRgb(0, 0, 0, 0, 0, 0, "nothing drawn outside the pane");

    pointer(105, 500, false);
    frame();
    EXPECT_FALSE(state_.scroll.drag.dragging);
    EXPECT_FLOAT_EQ(scroll(), -196) << "the position stays after the drag";
}

TEST_F(ScrollbarTest, APressOnTheTrackCentresTheThumbUnderThePointer) {
    frame();
    pointer(104, 100, true);
    frame();
    EXPECT_TRUE(state_.scroll.drag.dragging);
    const ScrollbarRecord& b = bar();
    // The thumb starts at 100 - 17.33 = 82.67 and ends at 117.33, inside the track's end at 122,
    // so no limit moves it off the pointer.
    EXPECT_NEAR(b.thumb.y + b.thumb.height / 2, 100, 1e-3);
    // Holding the button over the track again starts no new drag.
    pointer(30, 30, true);
    frame();
    EXPECT_TRUE(state_.scroll.drag.dragging) << "the drag goes on while the button is held";
    pointer(104, 100, false);
    frame();
    // The released frame before this one matters: only a fresh press may start a drag, and this
    // one begins away from the bar.
    pointer(30, 30, true);  // a press outside every track
    frame();
    EXPECT_FALSE(state_.scroll.drag.dragging);
}

TEST_F(ScrollbarTest, RememberedPositionsOutliveAFrameWithoutTheContainer) {
    frame();
    ASSERT_TRUE(layout_.setScrollPosition(layout::idOf("pane"), {0, -50}));
    // These frames run with the new offset, which lets the state take note of it before the pane
    // goes away.
    frame();
    frame();
    // A frame without the pane, then the pane again.
    updateScrollbarDrag(state_);
    layout_.beginLayout();
    (void)layout_.endLayout();
    updateScrollbarDrag(state_);
    // The layout has dropped the pane by now, so the -50 found below must come from what the
    // launcher state remembered.
    EXPECT_FALSE(layout_.scrollContainerData(layout::idOf("pane")).found);
    frame();
    // A second frame gives the returned pane time to get its position back before it is checked.
    frame();
    EXPECT_FLOAT_EQ(scroll(), -50);
}

}  // namespace
}  // namespace halvren::launcher
