/*
 * Advances the hero sheet's slide by world ticks and draws it, along with number and scrollbar
 * pieces that take their positions from the caller. A draw first runs the tick update, which may
 * close the panel, and then paints in layers: background, portrait, bars and buttons go straight
 * to the renderer, while most texts are collected in the GameUi's overlay image. The overlay is
 * cleared on entry and drawn after those sprites, so its texts lie on top of them. The count of
 * points left is made of glyph sprites and comes last.
 */
#include "ui/hud/hero_panel.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "core/item_queries.h"
#include "render/scene/sprite_frames.h"
#include "script/runtime/runtime.h"
#include "ui/hud/hud_text.h"
#include "ui/screen_hits.h"
#include "ui/screens/frame_ops.h"
#include "ui/ui_assets.h"

namespace halvren::ui {

namespace {

using world::state::HeroPanelState;

constexpr UiColor kTextColour{210, 210, 192};
constexpr UiColor kLabelColour{177, 177, 149};
// The half pixel makes row distances alternate between 33 and 34 once the y is truncated: with Y
// at 0 the texts sit at 103, 136, 170 and 203.
constexpr float kRowStep = 33.5f;
constexpr std::int32_t kBarPixels = 154;

// Handed to the text lookup with id 350 + row. The order must stay that of the row numbers, since
// heroStatText picks the number format by row.
constexpr std::array<std::string_view, world::state::kHeroPanelRows> kRowLabels = {
    "Experience", "HP / Max HP", "Walk Range", "Luck", "Accuracy", "Counter Attack", "Calmness",
};

}  // namespace

// Safe to call once per drawn frame: several frames within one tick move nothing. The tick is
// recorded even while the panel is closed, so the time spent closed is not replayed when it opens
// again.
void updateHeroPanel(HeroPanelState& panel, std::uint64_t tick, float hiddenX) {
    if (tick == panel.last_tick) return;
    const std::uint64_t n = std::min<std::uint64_t>(tick - panel.last_tick, kHeroPanelMaxTicks);
    // Takes the whole tick, not the capped count, so the surplus is dropped and never caught up:
    // after a gap of 1000 ticks 600 steps run and 400 are lost.
    panel.last_tick = tick;
    for (std::uint64_t i = 0; i < n && panel.shown != 0; ++i) {
        // In level-up mode each waiting tick does nothing else. With a delay of 10 and 12 ticks to
        // apply, the slide and the ramp get 2 steps.
        if (panel.level_up != 0 && panel.delay != 0) {
            --panel.delay;
            continue;
        }
        bool closed = false;
        // The slide call must stand before the sliding_in test: it moves x in both directions, and
        // only its arrival on the way out closes the panel. Swapped, a panel sliding in would not
        // move.
        if (panel.slides != 0 && slideTowards(panel.x, panel.sliding_in != 0 ? panel.target_x : hiddenX) &&
            panel.sliding_in == 0) {
            panel.shown = 0;
            panel.points_open = 0;
            // Left set, the level-up mode would swallow every later press and key.
            panel.level_up = 0;
            closed = true;
        }
        // Grows by 0.4 a tick, so from 0 it reaches the cap of 5 in 13 ticks. The cap also keeps
        // the button frames drawn from it within the set.
        panel.ramp = std::min(panel.ramp + 0.4f, 5.0f);
        if (closed) break;
    }
}

// The result points into `out` and lives only as long as that buffer. In level-up mode row 1 may
// read "HP / Max HP 40/50 +5" and row 4 "Accuracy 62% +3".
std::string_view heroStatText(std::span<char> out, std::string_view label, std::uint32_t row, world::StatBar bar,
                              bool levelUp, std::int32_t increment) {
    const double value = bar.value, most = bar.maximum;
    int written = 0;
    const int room = static_cast<int>(out.size());
    // The precision argument of "%.*s" is an int, and it is needed because a string_view need not
    // end in a zero.
    const auto label32 = static_cast<int>(std::min<std::size_t>(label.size(), 4096));
    // These two rows take no points, so the increment is left out even in level-up mode.
    // drawHeroPanel skips their buttons by the same row numbers; keep both in step.
    if (row == 0 || row == 2) {
        written = std::snprintf(out.data(), out.size(), "%.*s %.0f/%.0f ", label32, label.data(), value, most);
    } else if (row == 1 || row >= 6) {
        written = levelUp ? std::snprintf(out.data(), out.size(), "%.*s %.0f/%.0f +%d", label32, label.data(), value,
                                          most, increment)
                          : std::snprintf(out.data(), out.size(), "%.*s %.0f/%.0f", label32, label.data(), value, most);
    } else {
        // Rows 3 to 5 are percentages and leave the maximum out.
        written = levelUp ? std::snprintf(out.data(), out.size(), "%.*s %.0f%% +%d", label32, label.data(), value,
                                          increment)
                          : std::snprintf(out.data(), out.size(), "%.*s %.0f%%", label32, label.data(), value);
    }
    // snprintf returns the length it wanted to write, without the terminator. A length equal to
    // the room has already lost its last character, so it counts as not fitting.
    if (written < 0 || written >= room) return {};
    return {out.data(), static_cast<std::size_t>(written)};
}

std::int32_t heroStatBarWidth(world::StatBar bar, std::int32_t fullWidth) {
    // Written as a negation so that a NaN maximum is caught together with zero and negative ones.
    if (!(bar.maximum > 0.0f)) return 0;
    const float ratio = bar.value / bar.maximum * static_cast<float>(kBarPixels);
    // A NaN or an infinite ratio clamps like any other.
    const float clamped = std::isnan(ratio) ? 0.0f : std::clamp(ratio, 0.0f, static_cast<float>(kBarPixels));
    // The fraction is dropped: 30 of 40 gives 115.5 and so 115 pixels. A negative `fullWidth`
    // counts as 0.
    return std::min(static_cast<std::int32_t>(clamped), std::max(fullWidth, 0));
}

// Two passes over the text: the first adds up the advances to find the left edge, the second
// draws. Characters without a glyph are left out of both, so they leave no gap and do not shift
// the centring.
Status drawGlyphSpriteText(GameUi& ui, SDL_Renderer* renderer, std::string_view text, float centreX, float y,
                           std::uint32_t upscale) {
    if (text.empty() || ui.atlas.textures.size() < 2 || ui.atlas.sizes.size() < 2) return {};
    std::int64_t width = 0;
    // The cast to an unsigned byte matters where char is signed: a byte above 127 would otherwise
    // index before the table.
    for (const char c : text)
        if (const data::FontRect& g = ui.hpFont[static_cast<std::uint8_t>(c)]; g.present) width += g.advance + 1;
    // The pixel of spacing after the last glyph is not part of the visible width. Two glyphs with
    // an advance of 7 add up to 16, so the text starts 7.5 left of the centre.
    float x = centreX - static_cast<float>(width - 1) * 0.5f;
    const render::FrameTexture sheet = render::spriteFrameTexture(ui.atlas, renderer, 1, upscale);
    if (sheet.texture == nullptr) return {};
    const data::TextureSize size = ui.atlas.sizes[1];
    for (const char c : text) {
        const data::FontRect& g = ui.hpFont[static_cast<std::uint8_t>(c)];
        if (!g.present) continue;
        // Only the source rectangle is scaled by the sheet's factor; the target stays in layout
        // pixels. A glyph with nothing left after clipping draws nothing but still advances x.
        if (const GlyphCut cut = clipGlyph(g, size); cut.w > 0 && cut.h > 0) {
            const SDL_FRect src{cut.x * sheet.factor, cut.y * sheet.factor, cut.w * sheet.factor, cut.h * sheet.factor};
            const SDL_FRect dst{x + cut.dx, y + static_cast<float>(g.y - g.offset) + cut.dy, cut.w, cut.h};
            if (!SDL_RenderTexture(renderer, sheet.texture, &src, &dst)) return sdlFailed();
        }
        x += static_cast<float>(g.advance + 1);
    }
    return {};
}

Status drawScrollbar(const ScrollbarGeometry& geometry, SDL_Renderer* renderer, data::TextureSet& set, float x,
                     std::uint64_t first, std::uint64_t total, std::uint32_t upscale) {
    if (set.textures.size() <= 2) return {};
    float offset = 0.0f;
    // Guards the unsigned subtraction and the division below: with no more rows than fit, the
    // thumb stays at the top. With 20 rows, 8 visible, first at 6 and a track of 129, the share is
    // 0.5 and the offset 50.
    if (total > geometry.visibleRows) {
        const float share = static_cast<float>(first) / static_cast<float>(total - geometry.visibleRows);
        offset = (geometry.trackHeight - 29.0f) * share;
    }
    HV_TRY(drawSpriteFrame(set, renderer, 0, x - 1.0f, std::trunc(geometry.top + offset), upscale));
    if (first > 0) HV_TRY(drawSpriteFrame(set, renderer, 1, x, geometry.top - 16.0f, upscale));
    // The first test must come first, or the unsigned difference would wrap for a short list and
    // show the down arrow.
    if (total > geometry.visibleRows && first < total - geometry.visibleRows)
        HV_TRY(drawSpriteFrame(set, renderer, 2, x, geometry.top + geometry.trackHeight + 4.0f, upscale));
    return {};
}

Status drawHeroPanel(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                     const classic::ClassicTextTable* table, HeroPanelState& panel, std::uint32_t upscale) {
    // Runs before the test for a closed panel, because it may close the panel and has to keep the
    // recorded tick current while it is closed.
    updateHeroPanel(panel, world.tick, hiddenStatsX());
    if (panel.shown == 0 || ui.heroStats.textures.size() < kHeroPanelFrames) return {};
    // Looked up by name on each draw, so no pointer is kept between frames. When no actor has that
    // name nothing is drawn, but the panel stays open and its slide goes on.
    script::runtime::ScriptObject* hero = actorNamed(world, panel.hero);
    if (hero == nullptr) return {};
    // Whole pixels keep the sprites in line with the overlay texts, which take integer positions,
    // while the panel slides.
    const float X = std::trunc(panel.x), Y = std::trunc(panel.y);
    data::TextureSet& set = ui.heroStats;
    HV_TRY(drawSpriteFrame(set, renderer, 0, X, Y, upscale));
    const core::HeroDisplayInfo info = core::heroDisplayInfo(*world.runtime, *hero);
    if (data::TextureSet* portrait = iconSpriteByName(ui, renderer, info.portrait);
        portrait != nullptr && portrait->textures.size() >= 2)
        HV_TRY(drawSpriteFrame(*portrait, renderer, 1, X + 15.0f, Y + 15.0f, upscale));

    data::RgbaImage& overlay = ui.frame;
    if (overlay.pixels.empty()) return {};
    // The image still holds whatever was last written to it, so it is zeroed before new text goes
    // in.
    std::fill(overlay.pixels.begin(), overlay.pixels.end(), std::uint8_t{0});
    if (ui.smallFont == nullptr) return {};
    const data::BitmapFont& fontA = *ui.smallFont;
    const data::BitmapFont& mainFont = ui.systemFont != nullptr ? *ui.systemFont : fontA;
    const auto ix = static_cast<std::int32_t>(X), iy = static_cast<std::int32_t>(Y);
    const bool levelUp = panel.level_up != 0;

    const std::string_view name =
        core::textByIdIn(table, static_cast<std::uint32_t>(script::runtime::classicIdValue(*hero)), hero->name);
    // Subtracting the measured width makes the name end at x + 169, whatever its length.
    drawShadowedText(mainFont, overlay, ix + 169 - static_cast<std::int32_t>(measureText(mainFont, name).width),
                     iy + 18, name, kTextColour);

    if (const std::int32_t heal = info.rows.healPct; heal != 0) {
        std::array<char, 96> buffer{};
        const std::string_view first = core::textByIdIn(table, 574, "special skill");
        const std::string_view second = core::textByIdIn(table, 575, "healing");
        const int n = std::snprintf(buffer.data(), buffer.size(), "%.*s:\n%.*s +%d%%", static_cast<int>(first.size()),
                                    first.data(), static_cast<int>(second.size()), second.data(), heal);
        if (n > 0 && n < static_cast<int>(buffer.size())) {
            const std::string_view whole(buffer.data(), static_cast<std::size_t>(n));
            const std::int32_t w = static_cast<std::int32_t>(measureText(fontA, whole).width);
            const std::size_t cut = whole.find('\n');
            // Both lines start at the same x, taken from the width measured over the whole
            // two-line string.
            drawShadowedText(fontA, overlay, ix + 225 - w, iy + 32, whole.substr(0, cut), kTextColour);
            if (cut != std::string_view::npos)
                drawShadowedText(fontA, overlay, ix + 225 - w, iy + static_cast<std::int32_t>(fontA.tallest) + 33,
                                 whole.substr(cut + 1), kTextColour);
        }
    }

    {
        std::array<char, 96> buffer{};
        const std::string_view word = core::textByIdIn(table, 360, "LEVEL");
        const int n = std::snprintf(buffer.data(), buffer.size(), "%.*s: %d", static_cast<int>(word.size()), word.data(),
                                    core::levelValue(*hero));
        if (n > 0 && n < static_cast<int>(buffer.size()))
            drawShadowedText(mainFont, overlay, ix + 110, iy + 74, {buffer.data(), static_cast<std::size_t>(n)},
                             kLabelColour);
    }

    const std::int32_t fullWidth = static_cast<std::int32_t>(set.sizes[1].width);
    for (std::uint32_t k = 0; k < world::state::kHeroPanelRows; ++k) {
        const world::StatBar bar = heroStatBar(*hero, k);
        const std::int32_t increment = panel.added[k];
        const float rowY = std::trunc(Y + 103.0f + kRowStep * static_cast<float>(k));
        std::array<char, 96> buffer{};
        const std::string_view label = core::textByIdIn(table, 350 + k, kRowLabels[k]);
        drawShadowedText(fontA, overlay, ix + 20, static_cast<std::int32_t>(rowY),
                         heroStatText(buffer, label, k, bar, levelUp, increment), kTextColour);
        const float barY = std::trunc(Y + 114.0f + kRowStep * static_cast<float>(k));
        HV_TRY(drawSpriteFrame(set, renderer, 2, X + 16.0f, barY, upscale));
        // Frame 1 is drawn over frame 2 at the same place, cut to the columns the value fills.
        HV_TRY(drawFrameColumns(set, renderer, 1, heroStatBarWidth(bar, fullWidth), X + 16.0f, barY, upscale));
        // A ramp below 0 holds the number and both buttons back until it has climbed to 0.
        if (levelUp && panel.ramp >= 0.0f && k != 0 && k != 2) {
            std::array<char, 16> number{};
            const int n = std::snprintf(number.data(), number.size(), "%d", increment);
            if (n > 0 && n < static_cast<int>(number.size()))
                drawShadowedText(mainFont, overlay, ix + 155, static_cast<std::int32_t>(rowY),
                                 {number.data(), static_cast<std::size_t>(n)}, {255, 255, 255});
            // The truncated ramp runs from 0 to 5, which selects frames 3 to 8 on the left and 10
            // to 15 on the right.
            const auto r = static_cast<std::size_t>(panel.ramp);
            const float buttonY = std::trunc(Y + 98.0f + kRowStep * static_cast<float>(k));
            HV_TRY(drawSpriteFrame(set, renderer, 3 + r, X - 23.0f, buttonY, upscale));
            HV_TRY(drawSpriteFrame(set, renderer, 10 + r, X + 183.0f, buttonY, upscale));
        }
    }
    if (levelUp) {
        HV_TRY(drawSpriteFrame(set, renderer, 17, X, Y + 337.0f, upscale));
        HV_TRY(drawSpriteFrame(set, renderer, 18, X - 60.0f, Y + 10.0f, upscale));
        const std::string_view accept = core::textByIdIn(table, 512, "Accept");
        drawShadowedText(mainFont, overlay, ix + 93 - static_cast<std::int32_t>(measureText(mainFont, accept).width / 2),
                         iy + 348, accept, kLabelColour);
    }
    // Has to follow the sprites above, or the bars and buttons would cover the texts.
    HV_TRY(drawOverlayImage(renderer, ui.frameTexture, overlay));
    if (levelUp) {
        std::int64_t used = 0;
        // Increments count by size, whatever their sign: with 5 points, +2 in one row and -1 in
        // another use 3 and leave 2. The 64-bit widening keeps abs defined for the lowest 32-bit
        // value.
        for (const std::int32_t added : panel.added) used += std::abs(static_cast<std::int64_t>(added));
        std::array<char, 12> buffer{};
        const int n = std::snprintf(buffer.data(), buffer.size(), "%lld",
                                    static_cast<long long>(static_cast<std::int64_t>(panel.points) - used));
        const std::string_view left =
            n > 0 && n < static_cast<int>(buffer.size()) ? std::string_view(buffer.data(), static_cast<std::size_t>(n))
                                                         : std::string_view{};
        HV_TRY(drawGlyphSpriteText(ui, renderer, left, X - 30.0f, Y + 59.0f, upscale));
    }
    return {};
}

}  // namespace halvren::ui
