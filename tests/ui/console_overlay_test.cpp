// The console overlay on a software renderer over a white frame: the box,
// the shown lines at the clamped offset, the scrollbar, the note, the split
// colours, the 79 characters and the input line.
#include "ui/screens/console_overlay.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace halvren::ui {
namespace {

using Rgb = std::array<int, 3>;
constexpr Rgb kFirst{170, 230, 170};
constexpr Rgb kSecond{150, 185, 235};
constexpr Rgb kTrack{60, 80, 60};
constexpr Rgb kNote{255, 210, 80};
constexpr Rgb kInput{255, 255, 255};

class ConsoleOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = SDL_CreateSurface(640, 480, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        console.open = true;
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroySurface(surface_);
    }
    void draw(std::uint64_t clock = 0) {
        SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
        SDL_RenderClear(renderer_);
        ASSERT_TRUE(drawConsoleOverlay(renderer_, console, clock));
        SDL_RenderPresent(renderer_);
    }
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // Whether the rectangle holds a pixel of the colour.
    bool holds(int x0, int y0, int x1, int y1, Rgb colour) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) == colour) return true;
        return false;
    }
    // Lines 0 to n - 1 of a text of solid glyphs.
    void fill(std::size_t n) {
        console.scrollback.clear();
        for (std::size_t i = 0; i < n; ++i) console.scrollback.push_back(std::string(10, 'M'));
    }
    // The top and bottom row of the thumb in the scrollbar's middle column.
    std::pair<int, int> thumb() const {
        int top = -1, bottom = -1;
        for (int y = 0; y < 480; ++y) {
            if (at(635, y) != kFirst) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        return {top, bottom};
    }

    console::Console console;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

TEST_F(ConsoleOverlay, ClosedDrawsNothingOpenDrawsTheBox) {
    console.open = false;
    draw();
    EXPECT_EQ(at(300, 200), (Rgb{255, 255, 255}));
    console.open = true;
    draw();
    const Rgb box = at(300, 200);  // black at alpha 200 over white
    EXPECT_NEAR(box[0], 55, 1);
    EXPECT_EQ(at(639, 415), box);
    EXPECT_EQ(at(300, 416), (Rgb{255, 255, 255}));
}

TEST_F(ConsoleOverlay, TheScrollbarAppearsFromFortyOneLines) {
    for (std::size_t lines : {40u, 41u, 1000u}) {
        console.scrollOffset = 0;
        fill(lines);
        draw();
        const Rgb middle = at(635, 200);
        EXPECT_EQ(middle == kFirst || middle == kTrack, lines > 40) << lines;
        if (lines == 40) continue;
        EXPECT_EQ(at(635, 2), at(300, 2)) << lines;  // the box above the track
        const auto [top, bottom] = thumb();
        // At the newest lines the thumb ends at the track's bottom, 412.
        EXPECT_NEAR(bottom, 411, 1) << lines;
        EXPECT_NEAR(bottom + 1 - top, consoleScrollThumb(lines, lines - 40).height, 1.0f) << lines;
        EXPECT_EQ(at(635, top - 1), kTrack) << lines;
    }
}

TEST_F(ConsoleOverlay, TheThumbShrinksToEightPixels) {
    struct Case {
        std::size_t lines, first;
        float y, height;
    };
    const Case cases[] = {
        {41, 0, 4.0f, 16320.0f / 41}, {41, 1, 4.0f + (408.0f - 16320.0f / 41), 16320.0f / 41},
        {1000, 960, 412.0f - 16.32f, 16.32f}, {1000, 0, 4.0f, 16.32f},
        {2040, 0, 4.0f, 8.0f}, {2041, 2001, 404.0f, 8.0f}, {5000, 2480, 4.0f + 2480.0f * 400.0f / 4960.0f, 8.0f},
    };
    for (const Case& c : cases) {
        const ScrollThumb thumb = consoleScrollThumb(c.lines, c.first);
        EXPECT_FLOAT_EQ(thumb.height, c.height) << c.lines << " " << c.first;
        EXPECT_FLOAT_EQ(thumb.y, c.y) << c.lines << " " << c.first;
    }
}

TEST_F(ConsoleOverlay, AnOffsetPastTheTopIsClampedAndStoredBack) {
    fill(50);
    console.scrollOffset = 1000;
    draw();
    EXPECT_EQ(console.scrollOffset, 10u);
    // Lines 0 to 39 shown: the thumb at the track's top.
    EXPECT_EQ(thumb().first, 4);
    EXPECT_TRUE(holds(410, 404, 410 + 8 * 25, 412, kNote));
    EXPECT_FALSE(holds(410 + 8 * 25, 404, 640, 412, kNote));  // "-- 10 more below (End) --" is 25 characters
    console.scrollOffset = 0;
    draw();
    EXPECT_FALSE(holds(0, 0, 640, 480, kNote));
}

TEST_F(ConsoleOverlay, LinesStepTenPixelsFromTheTop) {
    fill(3);
    draw();
    EXPECT_TRUE(holds(4, 4, 84, 12, kFirst));
    EXPECT_TRUE(holds(4, 24, 84, 32, kFirst));
    EXPECT_FALSE(holds(4, 34, 84, 42, kFirst));
    EXPECT_FALSE(holds(0, 12, 640, 14, kFirst));
}

TEST_F(ConsoleOverlay, AHelpLineShowsItsSecondColumnInBlue) {
    // 100 characters, the description at column 30: 30 green, 49 blue.
    console.scrollback.push_back(std::string(20, 'M') + std::string(10, ' ') + std::string(70, 'M'));
    draw();
    EXPECT_TRUE(holds(4, 4, 164, 12, kFirst));
    EXPECT_FALSE(holds(4, 4, 244, 12, kSecond));
    EXPECT_TRUE(holds(244, 4, 636, 12, kSecond));
    EXPECT_FALSE(holds(244, 4, 640, 12, kFirst));
    EXPECT_TRUE(holds(628, 4, 636, 12, kSecond));   // the 79th character
    EXPECT_FALSE(holds(636, 4, 640, 12, kSecond));  // no 80th
}

TEST_F(ConsoleOverlay, SplitColumnByItsThreeConditions) {
    struct Case {
        std::string line;
        bool split;
    };
    const std::string blanks30(30, ' ');
    const Case cases[] = {
        {std::string(25, 'a'), false},
        {std::string(29, 'a') + " b", true},                                   // blank at 29, not at 30
        {"usage  " + std::string(23, ' ') + std::string(10, 'd'), true},       // a gap ending at 30
        {"usage  desc" + std::string(40, 'd'), false},                         // the gap ends before 30
        {std::string(40, 'a'), false},                                         // no gap at all
        {blanks30 + "continued", true},                                        // 30 blanks
        {" " + std::string(29, 'a') + "  b", false},                           // a leading blank, not 30 of them
        {std::string(29, 'a') + " ", false},                                   // 30 characters only
        {std::string(60, 'a') + "  " + std::string(16, ' ') + "x" + std::string(10, 'y'), true},  // gap run past 79
    };
    for (const Case& c : cases) EXPECT_EQ(consoleSplitColumn(c.line).has_value(), c.split) << '"' << c.line << '"';
}

TEST_F(ConsoleOverlay, TheInputLineBlinksItsCursor) {
    draw(0);
    // "] " and "_": the cursor in the third cell.
    EXPECT_TRUE(holds(4, 404, 12, 412, kInput));
    EXPECT_TRUE(holds(20, 404, 28, 412, kInput));
    draw(400);
    EXPECT_FALSE(holds(20, 404, 28, 412, kInput));
    draw(799);
    EXPECT_FALSE(holds(20, 404, 28, 412, kInput));
    draw(800);
    EXPECT_TRUE(holds(20, 404, 28, 412, kInput));
    console.input = "MM";
    draw(0);
    EXPECT_TRUE(holds(20, 404, 36, 412, kInput));
    EXPECT_TRUE(holds(36, 404, 44, 412, kInput));
    EXPECT_FALSE(holds(44, 404, 60, 412, kInput));
}

}  // namespace
}  // namespace halvren::ui
