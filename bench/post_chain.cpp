// The level screen filter over whole frames beside its loop written out
// plainly (a branch on the kind and the vignette's terms per pixel), and a
// cached text drawn from a full cache beside one rendered anew.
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
#include "ui/screens/frame_ops.h"
#include "ui/text/cached_text.h"

namespace {

using namespace halvren;

// Rows are packed with no padding, so the pitch is w * 4 bytes. Red and green are ramps that stop
// short of 255: at width 640 the last column gives 639 * 255 / 640 = 254. Blue wraps every 256
// pixels along a row.
std::vector<std::uint8_t> gradientFrame(int w, int h) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(j) * w + i) * 4];
            p[0] = static_cast<std::uint8_t>(i * 255 / w);
            p[1] = static_cast<std::uint8_t>(j * 255 / h);
            p[2] = static_cast<std::uint8_t>((i + j) & 0xFF);
            p[3] = 255;
        }
    return pixels;
}

// The filter as first written: every step, every pixel, the kind decided per pixel.
void literalChain(std::uint8_t* pixels, int w, int h, const std::vector<rules::PostStep>& steps) {
    for (const rules::PostStep& step : steps) {
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                std::uint8_t* p = pixels + (static_cast<std::size_t>(j) * w + i) * 4;
                // Each step reads bytes and writes bytes back, so a later step starts from values
                // already cut to whole numbers. Carrying floats from step to step would give other
                // results.
                float c[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
                if (step.program == rules::PostProgram::grade) {
                    c[0] *= step.rgb.x, c[1] *= step.rgb.y, c[2] *= step.rgb.z;
                    // The brightness is taken after the tint, so the contrast below turns around
                    // the tinted pixel's own grey. With k = 0.7, a channel of 200 over a grey of
                    // 100 becomes 170; k = 0 would leave plain grey.
                    const float t = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
                    for (float& v : c) v = (v - t) * step.k + t;
                } else if (step.program == rules::PostProgram::vignette) {
                    // Half a pixel is added to measure from pixel centres, which keeps the range
                    // just inside -1 to 1: at width 640 column 0 gives about -0.998 and column 639
                    // about 0.998.
                    const float du = (static_cast<float>(i) + 0.5f) / static_cast<float>(w) * 2.0f - 1.0f;
                    const float dv = (static_cast<float>(j) + 0.5f) / static_cast<float>(h) * 2.0f - 1.0f;
                    // The squared distance is near 2 in a corner and near 1 in the middle of an
                    // edge, and the 0.5 brings the corner to 1. With k = 0.6 a corner keeps about
                    // 0.4 of its light and an edge's middle about 0.7.
                    const float f = 1.0f - (du * du + dv * dv) * step.k * 0.5f;
                    for (float& v : c) v *= f;
                } else if ((static_cast<std::int64_t>(j) * 480 / h) % 2 == 1) {
                    // The frame is cut into 480 bands whatever its height, and the odd ones are
                    // darkened. At height 480 that is every second row; at 960 it is rows 2 and 3
                    // of each four. Any kind other than the two above ends up here.
                    for (float& v : c) v *= 1.0f - step.k;
                }
                // The clamp must come before the cast, since converting a float outside the byte's
                // range is undefined. The cast drops the fraction, so 254.9 becomes 254. Alpha is
                // left as it was.
                for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 255.0f));
            }
        }
    }
}

rules::PostStep postStep(rules::PostProgram program, float k, rules::RowVec3 rgb = {1, 1, 1}) {
    rules::PostStep s;
    s.program = program;
    s.k = k;
    s.rgb = rgb;
    return s;
}

// Arguments: the frame width (height 3/4 of it) and the number of steps.
void postChain(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
    const std::vector<rules::PostStep> all = {postStep(rules::PostProgram::grade, 0.7f, {1.05f, 0.95f, 0.9f}),
                                              postStep(rules::PostProgram::vignette, 0.6f),
                                              postStep(rules::PostProgram::scanlines, 0.25f)};
    // The steps are a prefix of the list: 1 is the grade alone, 2 adds the vignette, 3 the
    // scanlines. An argument above 3 would run past the end.
    const std::vector<rules::PostStep> steps(all.begin(), all.begin() + state.range(1));
    const std::vector<std::uint8_t> source = gradientFrame(w, h);
    std::vector<std::uint8_t> ours = source, reference = source;
    bench::SideBySide timing;
    for (auto _ : state) {
        // Both filters work in place, so each iteration starts again from the untouched frame,
        // outside the timed calls.
        ours = source;
        reference = source;
        timing.measured([&] {
            for (const rules::PostStep& s : steps) ui::applyPostStep(ours.data(), w, h, w * 4, s);
        });
        timing.reference([&] { literalChain(reference.data(), w, h, steps); });
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(reference.data());
    }
    // Every byte must match, alpha included. The check sees the frames of the last iteration,
    // which is enough because each iteration has the same input.
    if (ours != reference) state.SkipWithError("the two loops disagree");
    timing.report(state, 1, 1e-3, "ms");
}
BENCHMARK(postChain)->ArgsProduct({{640, 1280, 2560}, {1, 2, 3}})->Unit(benchmark::kMillisecond);

// The caller owns the file's bytes; cachedText declares them before the font, so they outlive it.
data::BitmapFont benchFont(std::string& bytes) {
    std::map<std::uint8_t, halvren::testing::GlyphFixture> glyphs;
    for (int c = 32; c < 127; ++c) {
        halvren::testing::GlyphFixture g{7, 12, std::vector<std::uint8_t>(84, 0), {}};
        // Sets every third of the 7 * 12 = 84 values, 28 in all, so no glyph is blank.
        for (std::size_t i = 0; i < g.values.size(); i += 3) g.values[i] = 5;
        glyphs[static_cast<std::uint8_t>(c)] = g;
    }
    bytes = halvren::testing::writeBitmapFont(glyphs);
    auto font = data::parseBitmapFont(bytes);
    return font ? *font : data::BitmapFont{};
}

// A text drawn from a cache whose 96 slots are all in use, beside the same
// draw when the text must be rendered and uploaded first.
void cachedText(benchmark::State& state) {
    // SDL reads this when its video starts, so it is set before the renderer is made.
    SDL_setenv_unsafe("SDL_VIDEODRIVER", "offscreen", 1);
    halvren::testing::SoftwareRenderer gfx(640);
    if (!gfx.ok()) {
        state.SkipWithError("no renderer");
        return;
    }
    std::string bytes;
    const data::BitmapFont font = benchFont(bytes);
    ui::TextTextureCache cache;
    for (int i = 0; i < 96; ++i)
        (void)ui::drawCachedText(cache, gfx.renderer(), &font, 10, 10, "Medkit " + std::to_string(i), {}, false, true);
    bench::SideBySide timing;
    std::uint64_t missed = 0;
    for (auto _ : state) {
        timing.measured([&] {
            if (!ui::drawCachedText(cache, gfx.renderer(), &font, 10, 10, "Medkit 95", {}, false, true))
                state.SkipWithError("draw");
        });
        // The counter runs on across iterations, so no text comes twice. The string is built here
        // to keep its formatting out of the timed draw.
        const std::string fresh = "Ammo " + std::to_string(missed++);
        timing.reference([&] {
            if (!ui::drawCachedText(cache, gfx.renderer(), &font, 10, 10, fresh, {}, false, true))
                state.SkipWithError("draw");
        });
    }
    // Cleared while the renderer still exists, since SDL textures belong to the renderer that made
    // them.
    ui::clearTextCache(cache);
    timing.report(state, 1, 1e-9, "ns");
}
BENCHMARK(cachedText)->Unit(benchmark::kMicrosecond);

}  // namespace
