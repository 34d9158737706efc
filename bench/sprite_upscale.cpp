// The xBR filter of the sprite frames on a 640 × 480 frame at N = 2, 3 and 4,
// beside a nearest-neighbour enlargement to the same size in the same
// iterations.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "data/image/rgba_image.h"
#include "render/scene/sprite_frames.h"
#include "side_by_side.h"

namespace {

using halvren::data::RgbaImage;

// Pixel art: bands, diagonals and transparent holes, so that every corner rule runs.
RgbaImage sampleFrame() {
    RgbaImage image;
    image.width = 640;
    image.height = 480;
    image.pixels.resize(640 * 480 * 4);
    for (std::uint32_t y = 0; y < 480; ++y)
        for (std::uint32_t x = 0; x < 640; ++x) {
            std::uint8_t* p = image.at(x, y);
            // Diagonals are 7 wide and return every 21 pixels, bands fill rows 5 to 9 of each 20,
            // and holes are 13 × 11 blocks whose block column and row add up to a multiple of 9.
            const bool diagonal = ((x + y) / 7) % 3 == 0, band = (y / 5) % 4 == 1, hole = (x / 13 + y / 11) % 9 == 0;
            p[0] = diagonal ? 230 : static_cast<std::uint8_t>(x);
            p[1] = band ? 40 : static_cast<std::uint8_t>(y);
            // Keeps the top two bits, so blue takes only 0, 64, 128 or 192 and steps hard at each
            // 64-pixel block, while red and green ramp and wrap at 256.
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xC0);
            p[3] = hole ? 0 : 255;
        }
    return image;
}

// Copies each output pixel from the source pixel at its position divided by n, rounded down: at n
// = 3, output column 7 reads source column 2.
RgbaImage nearest(const RgbaImage& image, std::uint32_t n) {
    RgbaImage out;
    out.width = image.width * n;
    out.height = image.height * n;
    // The cast comes first so that the byte count is multiplied in size_t.
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t* row = image.at(0, y / n);
        std::uint8_t* to = out.at(0, y);
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const std::uint8_t* from = row + static_cast<std::size_t>(x / n) * 4;
            to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = from[3];
            to += 4;
        }
    }
    return out;
}

void BM_XbrUpscale(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const RgbaImage frame = sampleFrame();
    halvren::bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] {
            auto out = halvren::render::upscaleXbr(frame, n);
            benchmark::DoNotOptimize(out);
        });
        timing.reference([&] {
            RgbaImage out = nearest(frame, n);
            benchmark::DoNotOptimize(out.pixels.data());
        });
    }
    timing.report(state, 1.0, 1e-3, "ms");
}
// Runs n = 2, 3 and 4; the largest output is 2560 × 1920.
BENCHMARK(BM_XbrUpscale)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);

}  // namespace
