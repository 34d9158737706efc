// The menu screen's background grey by its tunable, clamped to 0..255, and
// the credits page: 30 pixels a second, lines 34 apart with the scroll split
// by 35, the first line coming up from y 510, centred by its glyphs' widths,
// coloured by kind, and the page left three lines after the last one.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/config/tuning.h"
#include "data/image/rgba_image.h"
#include "support/software_renderer.h"
#include "ui/screens/menu_screen.h"
#include "ui/ui_assets.h"

namespace halvren::ui {
namespace {

using world::state::MenuScreen;
using world::state::ScreenState;

class MenuScreenDrawing : public testing::SoftwareRendererTest {
protected:
    void TearDown() override {
        config::clearTunables();
        releaseMenuResources(menu);
        SoftwareRendererTest::TearDown();
    }
    std::array<std::uint8_t, 3> pixel(int x, int y) const {
        std::array<std::uint8_t, 3> rgb{};
        SDL_ReadSurfacePixel(surface_, x, y, &rgb[0], &rgb[1], &rgb[2], nullptr);
        return rgb;
    }
    MenuResources menu;
};

TEST_F(MenuScreenDrawing, TheBackgroundGreyIsClamped) {
    struct Case {
        const char* what;
        std::optional<config::TunableValue> value;
        std::uint8_t grey;
    };
    const Case cases[] = {
        {"the default", std::nullopt, 60},
        {"below 0: black", config::TunableValue::ofInt(-5), 0},
        {"above 255: white", config::TunableValue::ofInt(300), 255},
        {"within", config::TunableValue::ofInt(128), 128},
        {"a float entry truncated", config::TunableValue::ofFloat(99.7f), 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config::clearTunables();
        if (c.value) {
            ASSERT_TRUE(config::setTunable("menu_fade_intensity", *c.value));
        }
        ScreenState screen;
        ASSERT_TRUE(drawMenuPage(renderer_, menu, nullptr, screen, 4.0f, 4.0f, 1000));
        SDL_FlushRenderer(renderer_);
        EXPECT_EQ(pixel(3, 3), (std::array<std::uint8_t, 3>{c.grey, c.grey, c.grey}));
    }
}

class Credits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gfx.ok()) << gfx.error();
        auto image = data::makeRgbaImage(640, 480);
        ASSERT_TRUE(image);
        menu.buffer = std::move(*image);
        menu.present = true;
        // Font 0: "a" five pixels wide and two high, drawn where its value is 1.
        glyph = std::string(10, '\1');
        glyph[0] = '\0';  // the transparent value: left out
        data::BitmapGlyph& a = menu.creditsFonts[0].glyphs['a'];
        a = {glyph, 10, 5, 2, true};
        menu.creditsFontPresent[0] = true;
        screen.menu_open = 1;
        screen.menu_screen = MenuScreen::credits;
        screen.previous_screen = MenuScreen::options;
    }
    void TearDown() override {
        releaseMenuResources(menu);
        config::clearTunables();
    }
    // The rows of column 320 the credits image lights.
    std::vector<int> litRows() const {
        std::vector<int> rows;
        for (std::uint32_t y = 0; y < 480; ++y)
            if (menu.buffer.at(320, y)[3] != 0) rows.push_back(static_cast<int>(y));
        return rows;
    }
    bool draw(std::uint64_t now) { return static_cast<bool>(drawCredits(gfx.renderer(), menu, screen, now)); }

    testing::SoftwareRenderer gfx{8};
    MenuResources menu;
    ScreenState screen;
    std::string glyph;
};

TEST_F(Credits, TheLinesRiseThirtyPixelsASecondFromY510) {
    menu.creditsLines = {{"a", false, 0}, {"a", true, 0}};
    struct Case {
        std::uint64_t ms;
        std::vector<int> rows;
    };
    // Scroll P = ms × 30 / 1000; line i at 34 × (i − (P / 35 − 15)) − P mod 35.
    const Case cases[] = {
        {0, {}},            // line 0 at 510
        {1000, {}},         // P 30: at 480, its first row just below the image
        {1034, {479}},      // P 31: the second glyph row shows at 479
        {2000, {451, 452}}, // P 60: 34 × 14 − 25
        {2300, {442, 443, 476, 477}},  // P 69: line 1 34 below line 0
        {2334, {442, 443, 476, 477}},  // P 70: first −13, r 0: the split by 35 holds them a frame
        {2367, {441, 442, 475, 476}},  // P 71
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        ASSERT_TRUE(draw(c.ms));
        EXPECT_EQ(litRows(), c.rows);
    }
    // Centred by (width − 1) per glyph: 4 wide, from x 318; the transparent
    // value leaves the glyph's first pixel out; a title line has its own colour.
    ASSERT_TRUE(draw(2334));
    EXPECT_EQ(menu.buffer.at(318, 442)[3], 0);
    const std::uint8_t* normal = menu.buffer.at(319, 442);
    EXPECT_EQ((std::array<std::uint8_t, 4>{normal[0], normal[1], normal[2], normal[3]}),
              (std::array<std::uint8_t, 4>{112, 136, 88, 255}));
    const std::uint8_t* title = menu.buffer.at(322, 476);
    EXPECT_EQ((std::array<std::uint8_t, 4>{title[0], title[1], title[2], title[3]}),
              (std::array<std::uint8_t, 4>{104, 168, 136, 255}));
    EXPECT_EQ(menu.buffer.at(323, 476)[3], 0);
    EXPECT_EQ(menu.buffer.at(317, 476)[3], 0);
}

// With one line the page returns to the one that opened it once the first
// visible line is four past it: P / 35 − 15 above 1 + 3.
TEST_F(Credits, ThePageEndsThreeLinesAfterTheLast) {
    menu.creditsLines = {{"a", false, 0}};
    screen.credits_offset = 300;  // --time adds to the run
    ASSERT_TRUE(draw(23000));     // P 699: first 4
    EXPECT_EQ(screen.menu_screen, MenuScreen::credits);
    ASSERT_TRUE(draw(23034));  // P 700: first 5
    EXPECT_EQ(screen.menu_screen, MenuScreen::options);
}

}  // namespace
}  // namespace halvren::ui
