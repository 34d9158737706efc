// The demo's battle frame as the run loop draws it: the program plays the
// sample project's demo script in this process up to its shot, and once its
// run loop has ended the same frame is drawn again and again, whole and as
// the scene alone (without the HUD, the hover info and the cursor drawn over
// it), at 640 × 480 and at supersampling factor 2, the model layer made anew
// each time as for a new tick. The two kinds of frame
// take turns, so that machine load weighs on both alike; the difference is
// the HUD's share. The first frame drawn must be the demo's shot, byte for
// byte, or the run is an error.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/loop/frame.h"
#include "app/loop/run_modes.h"
#include "app/start/startup.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

using namespace halvren;
using Clock = std::chrono::steady_clock;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The demo's script up to its shot; the program quits after that frame.
std::string scriptToTheShot(const std::string& demo) {
    const std::string shot = "s shot.png";
    const std::size_t at = demo.find(shot);
    if (at == std::string::npos) return {};
    return demo.substr(0, at + shot.size()) + "; q\n";
}

struct FactorTimes {
    double wholeMs = 0.0;
    double sceneMs = 0.0;
};

constexpr int kRounds = 60, kWarmUp = 3;

// One frame as the run loop draws it, then one pixel read back: the GL
// driver works behind the calls, and the read waits for this frame's work,
// so that none of it is counted in the next frame's time.
bool drawn(app::App& app, bool sceneOnly) {
    app::FrameRequest request;
    request.interactive = true;
    request.sceneOnly = sceneOnly;
    if (!app::renderFrame(app, request)) return false;
    const SDL_Rect pixel{0, 0, 1, 1};
    SDL_Surface* read = SDL_RenderReadPixels(app.renderer, &pixel);
    if (read == nullptr) return false;
    SDL_DestroySurface(read);
    return true;
}

bool timeFactor(app::App& app, std::uint32_t factor, FactorTimes& times) {
    app.frame.requested = factor;
    for (int i = 0; i < kWarmUp; ++i)
        if (!drawn(app, false) || !drawn(app, true)) return false;
    if (app.frame.factor != factor) return false;
    Clock::duration whole{}, scene{};
    for (int i = 0; i < kRounds; ++i) {
        const auto a = Clock::now();
        if (!drawn(app, false)) return false;
        const auto b = Clock::now();
        if (!drawn(app, true)) return false;
        whole += b - a;
        scene += Clock::now() - b;
    }
    times.wholeMs = std::chrono::duration<double, std::milli>(whole).count() / kRounds;
    times.sceneMs = std::chrono::duration<double, std::milli>(scene).count() / kRounds;
    return true;
}

void BM_BattleFrame(benchmark::State& state) {
    const std::string build = std::filesystem::path(HALVREN_BINARY).parent_path().string();
    const std::string project = build + "/sample-project";
    const std::string script = scriptToTheShot(readAll(project + "/demo.input"));
    if (script.empty()) {
        state.SkipWithError("the sample project's demo.input has no shot");
        return;
    }
    testing::TempDir work;
    work.write("demo.input", script);
    std::filesystem::create_directories(work.file("saves"));
    std::filesystem::create_directories(work.file("mods"));
    ::setenv("APPDATA", work.path().c_str(), 1);
    ::setenv("HALVREN_SAVES", work.file("saves").c_str(), 1);
    ::setenv("HALVREN_MODS", work.file("mods").c_str(), 1);
    ::setenv("HALVREN_GAME", HALVREN_SAMPLE_GAME, 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work.path());

    FactorTimes one, two;
    std::string failure = "the demo did not reach its shot";
    app::setLoopEndHook([&](app::App& app) {
        // The run loop draws a new tick each frame; the same tick drawn again
        // would come from the layer cache, so each frame here is drawn anew.
        app.scene.layerCache = false;
        app::FrameRequest check;
        check.interactive = true;
        check.savePath = work.file("again.png");
        if (!app::renderFrame(app, check) || work.read("again.png") != work.read("shot.png")) {
            failure = "the frame drawn again is not the demo's shot";
            return;
        }
        failure = "a frame failed";
        for (auto _ : state) {
            if (!timeFactor(app, 1, one) || !timeFactor(app, 2, two)) return;
        }
        failure.clear();
    });
    const std::vector<std::string> args = {HALVREN_BINARY, project, "--start", "location:hall@entrance", "--mute",
                                           "--input", "@" + work.file("demo.input")};
    const Status ran = app::runMain(args);
    app::setLoopEndHook({});
    std::filesystem::current_path(before);
    if (!ran) failure = "the program failed: " + std::string(errorName(ran.error()));
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["whole_640_ms"] = one.wholeMs;
    state.counters["scene_640_ms"] = one.sceneMs;
    state.counters["ratio_640"] = one.sceneMs > 0 ? one.wholeMs / one.sceneMs : 0.0;
    state.counters["whole_x2_ms"] = two.wholeMs;
    state.counters["scene_x2_ms"] = two.sceneMs;
    state.counters["ratio_x2"] = two.sceneMs > 0 ? two.wholeMs / two.sceneMs : 0.0;
}
// One pass: the demo is played once; each iteration draws 60 frames of each
// kind at each factor, and the counters are per frame.
BENCHMARK(BM_BattleFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
