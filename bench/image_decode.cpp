// Decoding speed of the largest pictures Vardun's data holds: a tiled
// background and a sprite of many run-length frames.
#include <benchmark/benchmark.h>

#include "data/image/background.h"
#include "data/image/sprite.h"
#include "data/image/texture_3df.h"
#include "support/image_fixtures.h"

namespace {

using namespace halvren;

// Fills the picture row by row with values that differ between neighbours, so a row has no runs of
// equal pixels. With seed 3, the pixel at x 10, y 2 gets 70 + 26 + 3 = 99.
std::vector<std::uint16_t> gradient(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) px[y * w + x] = static_cast<std::uint16_t>((x * 7 + y * 13 + seed) & 0xFFFF);
    return px;
}

// A 4096 × 2048 background in 256 × 256 tiles.
std::string largeBackground() {
    // 16 columns by 8 rows make 128 tiles. The seed tx + ty varies the content from one tile to
    // the next.
    std::vector<testing::BackgroundTileFixture> tiles;
    for (std::uint32_t ty = 0; ty < 2048; ty += 256)
        for (std::uint32_t tx = 0; tx < 4096; tx += 256) tiles.push_back({tx, ty, 256, 256, gradient(256, 256, tx + ty)});
    return testing::writeBackground(4096, 2048, tiles);
}

// 240 frames of 128 × 160 with transparent borders and runs.
std::string manyFrameSprite() {
    std::vector<testing::SpriteFrameFixture> frames;
    for (std::uint32_t f = 0; f < 240; ++f) {
        std::vector<std::uint16_t> px = gradient(128, 160, f);
        std::vector<bool> clear(px.size());
        for (std::uint32_t y = 0; y < 160; ++y)
            for (std::uint32_t x = 0; x < 128; ++x) {
                // Leaves columns 20 to 108 opaque, 89 pixels, and clears the first two rows of
                // every 16 completely.
                clear[y * 128 + x] = x < 20 || x > 108 || (y % 16) < 2;
                // Every second band of 8 columns gets one flat value, so equal runs alternate with
                // gradient pixels: columns 32 to 39 are flat, 40 to 47 are not.
                if ((x / 8) % 2 == 0) px[y * 128 + x] = static_cast<std::uint16_t>(f);
            }
        frames.push_back(testing::runLengthFrame(128, 160, px, clear));
    }
    return testing::writeSprite(frames);
}

void BM_DecodeLargeBackground(benchmark::State& state) {
    const std::string bytes = largeBackground();
    for (auto _ : state) {
        auto image = data::decodeBackground(bytes);
        benchmark::DoNotOptimize(image);
    }
    // The throughput counts encoded input bytes, not decoded pixels.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeLargeBackground)->Unit(benchmark::kMillisecond);

void BM_DecodeManyFrameSprite(benchmark::State& state) {
    const std::string bytes = manyFrameSprite();
    for (auto _ : state) {
        auto frames = data::decodeSprite(bytes);
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeManyFrameSprite)->Unit(benchmark::kMillisecond);

void BM_Decode3dfMips(benchmark::State& state) {
    std::string texels;
    // Appends eleven levels from 1024 × 1024 down to 1 × 1 at two bytes a texel, 2,796,202 bytes
    // in all. The loop ends because 1 / 2 is 0 in unsigned arithmetic.
    for (std::uint32_t s = 1024; s >= 1; s /= 2) texels.append(static_cast<std::size_t>(s) * s * 2, '\x5A');
    const std::string bytes = testing::write3df("argb4444", 1, 1024, 1, 1, "", texels);
    for (auto _ : state) {
        auto levels = data::decode3dfMips(bytes);
        benchmark::DoNotOptimize(levels);
    }
}
BENCHMARK(BM_Decode3dfMips)->Unit(benchmark::kMillisecond);

}  // namespace
