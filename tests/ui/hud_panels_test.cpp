// The HUD panels' arithmetic: the hero panel's slide, its stat texts and
// bars, the shutters' step, the health bar, the skills panel's slide, the
// quantity popup's buttons and the wrapped text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/image/bitmap_font.h"
#include "support/font_fixtures.h"
#include "ui/hud/battle_panel.h"
#include "ui/hud/hero_panel.h"
#include "ui/hud/quantity_popup.h"
#include "ui/hud/short_list.h"
#include "ui/text/wrapped_text.h"
#include "world/interact/hud_items.h"

namespace halvren::ui {
namespace {

using world::state::HeroPanelState;

HeroPanelState slidingPanel(float x, float target, bool in) {
    HeroPanelState panel;
    panel.x = x;
    panel.target_x = target;
    panel.shown = 1;
    panel.slides = 1;
    panel.sliding_in = in ? 1 : 0;
    return panel;
}

TEST(HeroPanelSlide, StepsASixthOfTheWholeDistanceAndLandsWithinFour) {
    HeroPanelState panel = slidingPanel(460, 450, true);
    const float distances[] = {8.33f, 7.0f, 5.83f, 5.0f, 4.17f, 3.5f, 0.0f};
    for (std::uint64_t tick = 1; tick <= 7; ++tick) {
        updateHeroPanel(panel, tick, 700);
        EXPECT_NEAR(panel.x - 450.0f, distances[tick - 1], 0.01f) << "tick " << tick;
    }
    EXPECT_EQ(panel.shown, 1);  // a slide in stays at its target
    // The same tick again does nothing.
    panel.x = 500;
    updateHeroPanel(panel, 7, 700);
    EXPECT_FLOAT_EQ(panel.x, 500.0f);
}

TEST(HeroPanelSlide, ASlideOutClosesInTheFirstTickStartingWithinFour) {
    HeroPanelState panel = slidingPanel(690, 450, false);
    panel.points_open = 1;
    panel.level_up = 1;
    updateHeroPanel(panel, 1, 700);  // 10 away: a step
    EXPECT_EQ(panel.shown, 1);
    EXPECT_EQ(panel.level_up, 1);
    EXPECT_NEAR(panel.x, 691.67f, 0.01f);
    panel.x = 696.5f;  // 3.5 away
    updateHeroPanel(panel, 5, 700);
    EXPECT_EQ(panel.shown, 0);
    EXPECT_EQ(panel.points_open, 0);
    EXPECT_EQ(panel.level_up, 0);  // an accepted sheet that has slid out holds no press or key
    EXPECT_FLOAT_EQ(panel.x, 700.0f);
    EXPECT_FLOAT_EQ(panel.ramp, 0.8f);  // the closing tick still ramps, then the loop ends
}

TEST(HeroPanelSlide, AtMostSixHundredTicksTheDelayFirstAndTheRampUpToFive) {
    struct Case {
        std::int32_t delay;
        std::uint64_t ticks;
        std::int32_t delayLeft;
        float ramp;
    };
    const Case cases[] = {{700, 1000, 100, -7.0f}, {0, 1000, 0, 5.0f}, {10, 12, 0, -6.2f}, {3, 3, 0, -7.0f}};
    for (const Case& c : cases) {
        HeroPanelState panel = slidingPanel(450, 450, true);
        panel.level_up = 1;
        panel.delay = c.delay;
        panel.ramp = -7.0f;
        updateHeroPanel(panel, c.ticks, 700);
        EXPECT_EQ(panel.delay, c.delayLeft) << c.delay << " " << c.ticks;
        EXPECT_NEAR(panel.ramp, c.ramp, 1e-4f) << c.delay << " " << c.ticks;
        EXPECT_EQ(panel.last_tick, c.ticks);
    }
    // A NaN place lands on the goal, never keeps sliding.
    HeroPanelState broken = slidingPanel(std::numeric_limits<float>::quiet_NaN(), 450, true);
    updateHeroPanel(broken, 1, 700);
    EXPECT_FLOAT_EQ(broken.x, 450.0f);
}

TEST(HeroPanelRows, TextsByRowAndModeAndBarsOf154) {
    struct Case {
        std::uint32_t row;
        float value, most;
        bool levelUp;
        std::int32_t increment;
        const char* text;
        std::int32_t bar;
    };
    const Case cases[] = {
        {1, 45, 0, false, 0, "HP / Max HP 45/0", 0},
        {1, 45, 0, true, 2, "HP / Max HP 45/0 +2", 0},
        {0, 120, 100, true, 0, "Experience 120/100 ", 154},
        {2, 5, 5, false, 0, "Walk Range 5/5 ", 154},
        {2, 0, 0, false, 0, "Walk Range 0/0 ", 0},
        {3, 37, 100, false, 0, "Luck 37%", 56},
        {3, 37.6f, 100, false, 0, "Luck 38%", 57},
        {4, 37, 100, true, -1, "Luck 37% +-1", 56},
        {6, 0, 4, true, 3, "Luck 0/4 +3", 0},
    };
    for (const Case& c : cases) {
        std::array<char, 96> buffer{};
        const std::string_view label = c.row == 1 ? "HP / Max HP" : c.row == 0 ? "Experience" : c.row == 2 ? "Walk Range" : "Luck";
        EXPECT_EQ(heroStatText(buffer, label, c.row, {c.value, c.most}, c.levelUp, c.increment), c.text);
        EXPECT_EQ(heroStatBarWidth({c.value, c.most}, 160), c.bar) << c.text;
    }
    // The bar stops at frame 1's width; a text past the buffer is drawn empty.
    EXPECT_EQ(heroStatBarWidth({500, 100}, 120), 120);
    EXPECT_EQ(heroStatBarWidth({std::numeric_limits<float>::infinity(), 100}, 160), 154);
    std::array<char, 12> small{};
    EXPECT_EQ(heroStatText(small, "Counter Attack", 5, {1, 100}, false, 0), "");
    std::array<char, 96> buffer{};
    EXPECT_EQ(heroStatText(buffer, "HP", 1, {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::quiet_NaN()},
                           false, 0),
              "HP inf/-nan");
}

TEST(HudStrip, ShuttersStepAtMostEighteenFramesAndNeverTurnNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float position, open, closed;
        bool enabled;
        std::uint64_t ticks;
        float expected;
    };
    const Case cases[] = {
        {0, 0, 30, false, 100, 18},   // 30 ticks counted of 100
        {30, 0, 30, true, 1, 29.4f},  // towards the open frame
        {4, 4, 9, true, 5, 4},        // held at the open frame
        {4, 4, 9, false, 30, 9},      // held at the closed frame
        {nan, 4, 9, false, 1, 4.6f},  // NaN starts at the open frame
        {5, nan, nan, false, 1, 0},   // a row's NaN frames read 0
        {9, 9, 4, true, 1, 8.4f},     // frames named the other way round
        {0, -1e30f, 1e30f, false, 30, 18},
    };
    for (const Case& c : cases) {
        const float got = stepShutter(c.position, c.open, c.closed, c.enabled, c.ticks);
        EXPECT_FALSE(std::isnan(got));
        EXPECT_NEAR(got, c.expected, 1e-4f) << c.position << " " << c.open << " " << c.closed;
    }
}

TEST(HudStrip, HealthBarsCountMaxBelowTwoAsOne) {
    struct Case {
        std::int32_t hp, maxHp, frameWidth, pixels;
    };
    const Case cases[] = {{30, 40, 40, 28}, {1, 0, 40, 38}, {1, 1, 40, 38}, {90, 40, 40, 38},
                          {-3, 20, 40, 0},  {20, 40, 12, 12}, {0, 40, 40, 0}};
    for (const Case& c : cases) EXPECT_EQ(healthBarPixels(c.hp, c.maxHp, c.frameWidth), c.pixels) << c.hp << "/" << c.maxHp;
}

TEST(SkillsPanel, ClosingStepsASixthAndHidesWithinFour) {
    world::state::PanelText panel;
    panel.timer = 5;
    panel.x = 5;
    panel.active = 1;
    panel.shown = 0;
    ASSERT_TRUE(stepSkillsPanel(panel, 1, -150));
    EXPECT_NEAR(panel.timer, 5.0f - 155.0f / 6.0f, 1e-3f);
    std::uint64_t tick = 1;
    while (stepSkillsPanel(panel, ++tick, -150)) ASSERT_LT(tick, 100u);
    EXPECT_EQ(panel.active, 0);
    EXPECT_FLOAT_EQ(panel.timer, -150.0f);
    // Opening stops at the open x and stays; at most 30 ticks a frame.
    panel = {};
    panel.timer = -150;
    panel.x = 5;
    panel.shown = panel.active = 1;
    EXPECT_TRUE(stepSkillsPanel(panel, 1000, -150));
    EXPECT_FLOAT_EQ(panel.timer, 5.0f);
    EXPECT_EQ(panel.last_tick, 1000u);
}

TEST(QuantityPopup, TheLastButtonHoldingThePointWinsAndAPressNeedsBothOnOne) {
    struct Case {
        float x, y;
        std::int32_t button;
    };
    const Case cases[] = {{270, 221, world::kAmountMinus}, {301, 256, world::kAmountMinus}, {362, 221, world::kAmountPlus},
                          {393, 290, world::kAmountPlus},  {380, 285, world::kAmountCancel}, {334, 273, world::kAmountCancel},
                          {333, 294, world::kAmountAccept}, {302, 240, world::kAmountNone}, {380, 295, world::kAmountNone}};
    for (const Case& c : cases) EXPECT_EQ(world::amountPopupButtonAt(c.x, c.y), c.button) << c.x << " " << c.y;
    // Held down on minus, moved to plus: nothing looks pressed.
    EXPECT_EQ(pressedAmountButton({380, 240, true, 280, 230}), world::kAmountNone);
    EXPECT_EQ(pressedAmountButton({380, 285, true, 380, 285}), world::kAmountCancel);
    EXPECT_EQ(pressedAmountButton({380, 285, false, 380, 285}), world::kAmountNone);
}

// A font of 'a' (3 × 2, ink everywhere) and ' ' (2 wide, no ink): each adds
// its width less one; 'z' (no ink) makes 0 the most frequent, clear value.
data::BitmapFont wrapFont(std::string& bytes) {
    std::map<std::uint8_t, testing::GlyphFixture> glyphs;
    glyphs['a'] = {3, 2, std::vector<std::uint8_t>(6, 7), {}};
    glyphs[' '] = {2, 2, std::vector<std::uint8_t>(4, 0), {}};
    glyphs['z'] = {4, 2, std::vector<std::uint8_t>(8, 0), {}};
    bytes = testing::writeBitmapFont(glyphs);
    auto font = data::parseBitmapFont(bytes);
    EXPECT_TRUE(font);
    return font ? *font : data::BitmapFont{};
}

// The rows of the image with ink, as "x0-x1" runs.
std::string inkRows(const data::RgbaImage& image) {
    std::string out;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < image.width; ++x)
            row += image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] != 0 ? '#' : '.';
        out += row + "\n";
    }
    return out;
}

TEST(WrappedText, CutsAtTheLastSpaceAndStopsAtTheLastLineThatFits) {
    std::string bytes;
    const data::BitmapFont font = wrapFont(bytes);
    ASSERT_EQ(font.tallest, 2u);
    struct Case {
        const char* text;
        std::uint32_t width;
        std::int32_t bottom;
        const char* ink;
    };
    const Case cases[] = {
        // "aa aa" is 2+2+1+2+2 = 9 wide: two lines at width 8, one at 9.
        {"aa aa", 8, 9, "#####.....\n#####.....\n..........\n#####.....\n#####.....\n..........\n"},
        {"aa aa", 9, 9, "##########\n"},
        // A word wider than the width runs past it (cut by the image).
        {"aaaaa", 4, 9, "##########\n##########\n..........\n"},
        // Only the first line ends by y 3.
        {"aa aa aa", 4, 3, "#####.....\n#####.....\n..........\n..........\n..........\n..........\n"},
        // Leading spaces give an empty line, then the text.
        {" aa", 2, 9, "..........\n..........\n..........\n#####.....\n#####.....\n..........\n"},
    };
    for (const Case& c : cases) {
        auto image = data::makeRgbaImage(10, 6);
        ASSERT_TRUE(image);
        drawWrappedText(*image, font, 0, 0, c.text, {200, 100, 50}, c.width, c.bottom);
        const std::string rows = inkRows(*image);
        // Compare each expected row's prefix (the cases write only what matters).
        std::size_t at = 0, want = 0;
        const std::string expected = c.ink;
        while (want < expected.size() && at < rows.size()) {
            const std::size_t endWant = expected.find('\n', want), endAt = rows.find('\n', at);
            const std::string line = expected.substr(want, endWant - want);
            EXPECT_EQ(rows.substr(at, line.size()), line) << c.text << " w" << c.width << "\n" << rows;
            want = endWant + 1;
            at = endAt + 1;
        }
    }
}

}  // namespace
}  // namespace halvren::ui
