/*
 * Checks the size arithmetic that relates a 640 by 480 base picture, the view around it and the
 * window that shows it. No renderer is set up, as the calls take plain numbers and return plain
 * numbers. Most tests walk a table of inputs beside results worked out by hand. The margins of a
 * view are also inputs to the zoom and supersampling cases, where they widen the base to the full
 * view.
 */
#include "render/frame_target.h"

#include <gtest/gtest.h>

namespace halvren::render {
namespace {

// A margin is half of what the view has beyond 640 by 480, rounded down and never negative: 800
// gives 160 / 2 = 80, 643 gives 1.5 and so 1, 100 gives 0.
TEST(FrameTarget, MarginsOfTheViewSize) {
    struct Case {
        std::uint32_t w, h;
        float mx, my;
    };
    for (const Case& c : {Case{640, 480, 0, 0}, Case{800, 600, 80, 60}, Case{641, 480, 0, 0}, Case{642, 481, 1, 0},
                          Case{100, 100, 0, 0}, Case{643, 483, 1, 1}}) {
        Margins m = viewMargins(c.w, c.h);
        EXPECT_EQ(m.x, c.mx) << c.w;
        EXPECT_EQ(m.y, c.my) << c.h;
    }
}

// The view height times the window's aspect is the width to fill: 480 * 1920 / 1080 = 853.3, less
// 640 and halved is 106.7, cut to 106. The given margin is a lower bound, so 150 stays, and a
// window height of 0 returns it unchanged.
TEST(FrameTarget, AdaptiveMarginWidensToTheWindow) {
    struct Case {
        float marginX;
        std::uint32_t viewHeight;
        int outW, outH;
        float expected;
    };
    for (const Case& c : {Case{0, 480, 1920, 1080, 106}, Case{0, 480, 1280, 960, 0}, Case{0, 480, 800, 960, 0},
                          Case{150, 480, 1920, 1080, 150}, Case{0, 600, 1920, 1080, 213}, Case{7, 480, 100, 0, 7}}) {
        EXPECT_EQ(adaptiveMarginX(c.marginX, c.viewHeight, c.outW, c.outH), c.expected) << c.outW << "x" << c.outH;
    }
}

// The larger ratio of view side to background side wins, so that both sides are covered: 840 / 420
// = 2 beats 480 / 960 = 0.5. A background side of 0 is left out; with both at 0 the zoom is 1.
TEST(FrameTarget, WorldZoomFillsTheTarget) {
    struct Case {
        Margins margins;
        std::uint32_t bgW, bgH;
        float expected;
    };
    for (const Case& c : {Case{{80, 60}, 640, 480, 1.25f}, Case{{80, 0}, 1600, 480, 1.0f}, Case{{0, 60}, 0, 300, 2.0f},
                          Case{{80, 60}, 0, 0, 1.0f}, Case{{100, 0}, 420, 960, 2.0f}}) {
        EXPECT_FLOAT_EQ(worldZoomFactor(c.margins, c.bgW, c.bgH), c.expected) << c.bgW << "x" << c.bgH;
    }
}

TEST(FrameTarget, SupersamplingFactor) {
    using M = ScalingMode;
    struct Case {
        M mode;
        std::uint32_t requested;
        bool automatic, hires;
        std::optional<PixelSize> output;
        Margins margins;
        std::uint32_t limit;
        std::uint32_t expected;
    };
    // The automatic factor comes from the window over the view: 2560 by 1440 gives 4 and 3, of
    // which stretch takes the larger and the others the smaller. A ratio of 1.99 rounds up to 2,
    // but down to 1 for integer. The limit caps automatic factors, while a requested 2 passes a
    // limit of 1; 4 is the ceiling for both.
    const Case cases[] = {
        {M::smooth, 0, true, true, PixelSize{2560, 1440}, {}, 4, 3},
        {M::integer, 0, true, true, PixelSize{2560, 1440}, {}, 4, 3},
        {M::stretch, 0, true, true, PixelSize{2560, 1440}, {}, 4, 4},
        {M::smooth, 0, true, true, PixelSize{1275, 957}, {}, 4, 2},
        {M::integer, 0, true, true, PixelSize{1275, 957}, {}, 4, 1},
        {M::sharp, 0, true, true, PixelSize{1275, 957}, {}, 4, 2},
        {M::adaptive, 0, true, true, PixelSize{1600, 1200}, {80, 60}, 4, 2},
        {M::smooth, 7, true, true, PixelSize{640, 480}, {}, 4, 4},
        {M::smooth, 2, false, false, std::nullopt, {}, 1, 2},
        {M::smooth, 0, true, true, std::nullopt, {}, 4, 1},
        {M::smooth, 0, false, true, PixelSize{2560, 1920}, {}, 4, 1},
        {M::smooth, 0, true, false, PixelSize{2560, 1920}, {}, 4, 1},
        {M::smooth, 0, true, true, PixelSize{2560, 1920}, {}, 2, 2},
        {M::stretch, 0, true, true, PixelSize{10000, 10000}, {}, 9, 4},
        {M::smooth, 0, true, true, PixelSize{320, 240}, {}, 4, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(supersamplingFactor(c.mode, c.requested, c.automatic, c.hires, c.output, c.margins, c.limit),
                  c.expected)
            << scalingModeWord(c.mode) << " " << (c.output ? c.output->w : 0) << " requested " << c.requested;
    }
}

TEST(FrameTarget, BlurTexturesAndCrop) {
    EXPECT_EQ(blurQuarterSize(640, 480), (PixelSize{160, 120}));
    EXPECT_EQ(blurSixteenthSize(640, 480), (PixelSize{40, 30}));
    EXPECT_EQ(blurQuarterSize(854, 480), (PixelSize{214, 120}));   // 213.5 rounds away from zero
    EXPECT_EQ(blurSixteenthSize(856, 480), (PixelSize{54, 30}));   // 53.5

    // A wider window keeps the full width and cuts rows; a taller one cuts columns.
    EXPECT_EQ(blurCrop(1920, 1080, 40, 30), (FloatRect{0.0f, 3.75f, 40.0f, 22.5f}));
    // The kept width is 30 * 960 / 1080 = 26.67 of 40, and half of the rest, 6.67, is cut on the
    // left.
    FloatRect tall = blurCrop(960, 1080, 40, 30);
    EXPECT_NEAR(tall.x, 6.6667f, 1e-3f);
    EXPECT_EQ(tall.y, 0.0f);
    EXPECT_NEAR(tall.w, 26.6667f, 1e-3f);
    EXPECT_EQ(tall.h, 30.0f);
    EXPECT_EQ(blurCrop(1280, 960, 40, 30), (FloatRect{0.0f, 0.0f, 40.0f, 30.0f}));
}

TEST(FrameTarget, LetterboxAndSharpMultiple) {
    EXPECT_EQ(letterboxRect(1920, 1080, 640, 480), (FloatRect{240.0f, 0.0f, 1440.0f, 1080.0f}));
    EXPECT_EQ(letterboxRect(1280, 960, 640, 480), (FloatRect{0.0f, 0.0f, 1280.0f, 960.0f}));
    EXPECT_EQ(letterboxRect(1000, 1000, 800, 600), (FloatRect{0.0f, 125.0f, 1000.0f, 750.0f}));

    struct Case {
        int outW, outH, tw, th, expected;
    };
    // The smaller whole multiple that fits, at least 1: 1279 / 640 falls just short of 2 and gives
    // 1, and an empty target gives 1 too.
    for (const Case& c : {Case{1920, 1080, 640, 480, 2}, Case{1280, 960, 640, 480, 2}, Case{1279, 960, 640, 480, 1},
                          Case{640, 480, 1280, 960, 1}, Case{2560, 1920, 640, 480, 4}, Case{100, 100, 0, 0, 1}}) {
        EXPECT_EQ(sharpMultiple(c.outW, c.outH, c.tw, c.th), c.expected) << c.outW << "x" << c.outH;
    }
}

}  // namespace
}  // namespace halvren::render
