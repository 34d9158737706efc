// PNG encoding of whole frames at several zlib levels and strategies, and the
// throughput of a --frames run (draw, read back, encode, write).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <SDL3/SDL.h>

#include <random>
#include <vector>

#include "data/image/png_writer.h"
#include "app/session.h"
#include "base/fs.h"
#include "support/temp_dir.h"

namespace {

using namespace halvren;

// A frame like a game's: flat panels, gradients and a noisy textured area.
std::vector<std::uint8_t> syntheticFrame(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    std::mt19937 random(3);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t{y} * width + x) * 4];
            if (y > height * 3 / 4) {
                p[0] = 40, p[1] = 30, p[2] = 20;  // HUD panel
            } else if (x < width / 2) {
                p[0] = std::uint8_t(x * 255 / width), p[1] = std::uint8_t(y * 255 / height), p[2] = 90;
            } else {
                const std::uint8_t n = std::uint8_t(random() & 0x1F);
                p[0] = std::uint8_t(120 + n), p[1] = std::uint8_t(100 + n / 2), p[2] = std::uint8_t(60 + n);
            }
            p[3] = 255;
        }
    }
    return pixels;
}

void encodeFrame(benchmark::State& state) {
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = width * 3 / 4;
    const int level = static_cast<int>(state.range(1));
    const int strategy = static_cast<int>(state.range(2));
    const std::vector<std::uint8_t> pixels = syntheticFrame(width, height);
    std::size_t size = 0;
    for (auto _ : state) {
        data::StringWriter writer;
        writer.bytes.reserve(pixels.size());
        if (!data::encodePng(writer, {width, height, pixels}, {level, strategy})) state.SkipWithError("encode");
        size = writer.bytes.size();
        benchmark::DoNotOptimize(writer.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
}

void encodeArguments(benchmark::internal::Benchmark* b) {
    for (int width : {640, 2560}) {
        for (int level : {1, 3, 6}) b->Args({width, level, Z_DEFAULT_STRATEGY});
        b->Args({width, 1, Z_RLE});
        b->Args({width, 1, Z_FILTERED});
    }
}
BENCHMARK(encodeFrame)->Apply(encodeArguments)->Unit(benchmark::kMillisecond);

// One --frames run of 30 frames at a supersampling factor, headless.
void framesRun(benchmark::State& state) {
    SDL_setenv_unsafe("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 1);
    testing::TempDir dir;
    testing::ScopedEnv appData("APPDATA", dir.path().c_str());
    if (!fs::createFolders(dir.file("frames"))) state.SkipWithError("folder");
    constexpr std::uint32_t frames = 30;
    for (auto _ : state) {
        app::SessionInputs inputs;
        inputs.start.startPath = dir.path();
        inputs.start.dataFolder = dir.file("dat");
        inputs.start.levelArchives = {"lvl1/x.dat"};
        inputs.options.level = true;
        inputs.options.frames = frames;
        inputs.options.framesFolder = dir.file("frames");
        inputs.options.hires = static_cast<std::uint32_t>(state.range(0));
        if (!app::runSession(inputs)) state.SkipWithError("run");
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * frames), benchmark::Counter::kIsRate);
}
BENCHMARK(framesRun)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
