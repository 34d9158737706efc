// The inventory's text overlay as a frame makes it (the 640 × 480 image
// cleared, 50 labels written with their shadows, one upload and draw)
// beside the clear and the upload alone, so that the labels' share shows.
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "data/image/bitmap_font.h"
#include "side_by_side.h"
#include "support/font_fixtures.h"
#include "support/software_renderer.h"
#include "ui/hud/hud_text.h"
#include "ui/text/cached_text.h"

namespace {

using namespace halvren;

// Builds a font in memory and times drawing 50 labels into an image that is then uploaded and
// drawn offscreen. The reference does the clear and the upload on the same image and texture, so
// the gap between the two timings is the labels' cost. labelFont leaves the font's bytes in the
// caller's string, which is declared before the font and so outlives it.
data::BitmapFont labelFont(std::string& bytes) {
    std::map<std::uint8_t, halvren::testing::GlyphFixture> glyphs;
    for (int c = 32; c < 127; ++c) {
        halvren::testing::GlyphFixture g{7, 12, std::vector<std::uint8_t>(84, 0), {}};
        // Sets every second value, 42 of the 84, so each glyph, the space included, has both set
        // and empty pixels.
        for (std::size_t i = 0; i < g.values.size(); i += 2) g.values[i] = 5;
        glyphs[static_cast<std::uint8_t>(c)] = g;
    }
    bytes = halvren::testing::writeBitmapFont(glyphs);
    auto font = data::parseBitmapFont(bytes);
    return font ? *font : data::BitmapFont{};
}

void inventoryOverlay(benchmark::State& state) {
    // Comes before the renderer is made, since SDL chooses its video driver when video starts.
    SDL_setenv_unsafe("SDL_VIDEODRIVER", "offscreen", 1);
    halvren::testing::SoftwareRenderer gfx(640);
    auto image = data::makeRgbaImage(640, 480);
    // Both must hold before the loop, whose lambdas dereference image without a further check.
    if (!gfx.ok() || !image) {
        state.SkipWithError("no renderer");
        return;
    }
    std::string bytes;
    const data::BitmapFont font = labelFont(bytes);
    std::vector<std::string> labels;
    for (int i = 0; i < 50; ++i) labels.push_back("Medkit x" + std::to_string(i) + " +15 hp");
    platform::TextureHandle texture;
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] {
            std::fill(image->pixels.begin(), image->pixels.end(), std::uint8_t{0});
            // Five columns by ten rows: label 7 lands at x = 13 + 2 * 120 = 253, y = 20 + 44 = 64,
            // and the last one at 493, 416.
            for (int i = 0; i < 50; ++i)
                ui::drawShadowedText(font, *image, 13 + (i % 5) * 120, 20 + (i / 5) * 44, labels[static_cast<std::size_t>(i)],
                                     {210, 210, 192});
            if (!ui::drawOverlayImage(gfx.renderer(), texture, *image)) state.SkipWithError("upload");
        });
        timing.reference([&] {
            // Wipes the labels the measured part just wrote, so the reference uploads an empty
            // image.
            std::fill(image->pixels.begin(), image->pixels.end(), std::uint8_t{0});
            if (!ui::drawOverlayImage(gfx.renderer(), texture, *image)) state.SkipWithError("upload");
        });
        benchmark::DoNotOptimize(image->pixels.data());
    }
    timing.report(state, 1, 1e-3, "ms");
}
BENCHMARK(inventoryOverlay)->Unit(benchmark::kMillisecond);

}  // namespace
