// PNG encoding of whole frames beside the compressor it uses, and the
// throughput of a --frames run (draw, read back, encode, write).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <SDL3/SDL.h>

#include <chrono>
#include <random>
#include <vector>

#include "data/image/png_writer.h"
#include "app/start/session.h"
#include "base/fs.h"
#include "side_by_side.h"
#include "support/sample_game.h"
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

// The filter bytes and rows exactly as the encoder compresses them.
std::vector<std::uint8_t> filteredRows(const std::vector<std::uint8_t>& pixels, std::uint32_t width,
                                       std::uint32_t height) {
    const std::size_t rowBytes = std::size_t{width} * 4;
    std::vector<std::uint8_t> rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), pixels.begin() + std::ptrdiff_t(y * rowBytes),
                    pixels.begin() + std::ptrdiff_t((y + 1) * rowBytes));
    }
    return rows;
}

// encodePng beside libdeflate level 1 over the same filtered bytes (the ratio),
// with zlib level 1's time and size over them for the size bound. The second
// argument 1 encodes with one PngEncoder kept across frames, as a --frames
// run does; 0 calls encodePng, which sets up its buffers each time.
void encodeFrame(benchmark::State& state) {
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = width * 3 / 4;
    const std::vector<std::uint8_t> pixels = syntheticFrame(width, height);
    const std::vector<std::uint8_t> rows = filteredRows(pixels, width, height);

    libdeflate_compressor* reference = libdeflate_alloc_compressor(1);
    std::vector<std::uint8_t> referenceOut(libdeflate_zlib_compress_bound(reference, rows.size()));
    std::vector<Bytef> zlibOut(compressBound(static_cast<uLong>(rows.size())));
    uLongf zlibSize = static_cast<uLongf>(zlibOut.size());
    auto zlibStart = std::chrono::steady_clock::now();
    compress2(zlibOut.data(), &zlibSize, rows.data(), static_cast<uLong>(rows.size()), 1);
    const double zlibMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - zlibStart).count();

    const bool reused = state.range(1) != 0;
    data::PngEncoder encoder;
    bench::SideBySide timing;
    std::size_t size = 0;
    for (auto _ : state) {
        data::StringWriter writer;
        writer.bytes.reserve(pixels.size());
        timing.measured([&] {
            if (reused) {
                auto png = encoder.encode({width, height, pixels});
                if (!png) state.SkipWithError("encode");
                else size = png->size();
            } else {
                if (!data::encodePng(writer, {width, height, pixels}, {1})) state.SkipWithError("encode");
                size = writer.bytes.size();
            }
        });
        benchmark::DoNotOptimize(writer.bytes.data());
        timing.reference([&] {
            std::size_t n = libdeflate_zlib_compress(reference, rows.data(), rows.size(), referenceOut.data(),
                                                     referenceOut.size());
            benchmark::DoNotOptimize(n);
        });
    }
    libdeflate_free_compressor(reference);
    timing.report(state, 1, 1e-3, "ms");
    // The PNG's bytes beyond the zlib stream: signature and three chunk frames.
    constexpr double pngOverhead = 8 + 25 + 12 + 12;
    state.counters["zlib1_ms"] = zlibMs;
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["size_vs_zlib1"] = (static_cast<double>(size) - pngOverhead) / static_cast<double>(zlibSize);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
}
BENCHMARK(encodeFrame)->ArgsProduct({{640, 2560}, {1, 0}})->Unit(benchmark::kMillisecond);

// One --frames run of 30 frames at a supersampling factor, headless.
void framesRun(benchmark::State& state) {
    SDL_setenv_unsafe("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 1);
    testing::TempDir dir;
    testing::ScopedEnv appData("APPDATA", dir.path().c_str());
    if (!fs::createFolders(dir.file("frames"))) state.SkipWithError("folder");
    testing::writeSampleGame(dir.path());
    constexpr std::uint32_t frames = 30;
    for (auto _ : state) {
        app::SessionInputs inputs;
        inputs.start.startPath = dir.path();
        inputs.start.dataFolder = dir.file("dat");
        inputs.start.levelArchives = {"sample/sprite.dat"};
        inputs.options.gameFolder = dir.path();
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
