// Picture decoding of a 640×480 video: our decoder to RGBA against the ffmpeg
// tool decoding the same file to raw RGBA frames (which includes the tool's
// process start). Both report frames per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/video/video_stream.h"
#include "support/media_encoder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

constexpr int videoFrames = 90;

// Encodes the video at the first call and returns the same path afterwards, so both benchmarks
// decode one file. The directory is static too, and declared first, so it outlives the path.
const std::string& benchVideo() {
    static halvren::testing::TempDir dir;
    static const std::string path = [] {
        std::string p = dir.file("bench.avi");
        // 90 frames at 15 per second make a clip of 6 seconds.
        halvren::testing::encodeVideo(p, halvren::testing::VideoSpec{640, 480, 15, videoFrames / 15.0, true});
        return p;
    }();
    return path;
}

void BM_DecodeFramesToRgba(benchmark::State& state) {
    const std::string& path = benchVideo();
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Opened anew in each iteration, so the time includes opening the stream.
        auto stream = halvren::data::openVideoStream(path);
        if (!stream) {
            state.SkipWithError("cannot open the video");
            return;
        }
        std::vector<std::uint8_t> rgba(std::size_t{(*stream)->width()} * (*stream)->height() * 4);
        double time = -1.0;
        for (;;) {
            // Each call is given the time the last one returned, starting from -1.0 before the
            // first frame. An error and an empty result both end the loop, and only decoded frames
            // are counted.
            auto next = (*stream)->decodeNext(rgba.data(), time);
            if (!next || !*next) break;
            time = **next;
            ++frames;
        }
        benchmark::DoNotOptimize(rgba.data());
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeFramesToRgba)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegToolToRawFrames(benchmark::State& state) {
    const std::string& path = benchVideo();
    halvren::testing::TempDir out;
    const std::string raw = out.file("frames.raw");
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Passthrough keeps ffmpeg from dropping or repeating frames, which the fixed count of 90
        // below relies on; -y lets each run overwrite the last one's output.
        auto run = halvren::testing::runProgram(
            "/usr/bin/ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-threads", "1", "-i", path,
                                "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgba", raw});
        if (run.exitCode != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        frames += videoFrames;
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
// Wall time is needed here because the decoding happens in a child process, whose work is not in
// this process's own CPU time.
BENCHMARK(BM_FfmpegToolToRawFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
