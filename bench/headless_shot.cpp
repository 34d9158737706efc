// A --shot of the sample game as a child process: its CPU time (user +
// system) and peak resident memory, beside the same shot drawn by SDL's GL
// renderer (the path batch runs took before) and beside the program's bare
// start (a missing game folder) as the floor, all in the same iterations.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/sample_game.h"
#include "support/test_paths.h"

namespace {

// The defaults describe a failed run: when the fork or the wait fails, runChild returns this
// struct untouched and ok stays false.
struct ChildCost {
    double cpuSeconds = 0.0;
    double peakMiB = 0.0;
    bool ok = false;
};

// Joins whole seconds and microseconds: 1 s and 250,000 µs give 1.25.
double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Runs the program headless in `folder`; with a driver, SDL's renderer of
// that name draws.
ChildCost runChild(const std::vector<std::string>& args, const std::string& folder, const char* driver,
                   bool expectSuccess) {
    // Everything up to execv happens in the child, so the folder and environment changes never
    // reach the benchmark process or the next run.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The shot is written to the relative path out.png, so the working folder decides where it
        // lands.
        if (::chdir(folder.c_str()) != 0) _exit(126);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("APPDATA", folder.c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("HALVREN_GAME");
        // Without a driver the variable is removed, so that a value inherited from the caller's
        // shell can't choose the renderer.
        if (driver) ::setenv("SDL_RENDER_DRIVER", driver, 1);
        else ::unsetenv("SDL_RENDER_DRIVER");
        std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
        (void)quiet;
        // execv wants writable char pointers and a null at the end. The pointers borrow the
        // strings in args, which stay alive until the process image is replaced.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(HALVREN_BINARY));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(HALVREN_BINARY, argv.data());
        // Reached when execv fails. _exit skips the exit handlers and stdio buffers that fork
        // copied from the parent.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child; getrusage for children would give a peak taken
    // over all children waited for so far.
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return {};
    ChildCost cost;
    cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A child killed by a signal is never ok, even where failure is expected: the bare start must
    // exit by itself with a non-zero status.
    cost.ok = WIFEXITED(status) && succeeded == expectSuccess;
    return cost;
}

void BM_ShotHeadless(benchmark::State& state) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/halvren-bench-shot-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::string game = folder + "/game";
    halvren::testing::writeSampleGame(game);
    const std::vector<std::string> shot = {game, "--shot", "out.png"};
    const std::vector<std::string> bare = {folder + "/none"};
    double ours = 0, gl = 0, floor = 0, oursPeak = 0, glPeak = 0, floorPeak = 0;
    for (auto _ : state) {
        const ChildCost a = runChild(shot, folder, nullptr, true);
        const ChildCost b = runChild(shot, folder, "opengl", true);
        const ChildCost c = runChild(bare, folder, nullptr, false);
        // One failed run drops the costs of all three for this iteration, and the break still
        // leads to the folder's removal below.
        if (!a.ok || !b.ok || !c.ok) {
            state.SkipWithError("a run failed");
            break;
        }
        ours += a.cpuSeconds;
        gl += b.cpuSeconds;
        floor += c.cpuSeconds;
        // CPU times are summed for a mean, while the peaks keep the largest value of any
        // iteration.
        oursPeak = std::max(oursPeak, a.peakMiB);
        glPeak = std::max(glPeak, b.peakMiB);
        floorPeak = std::max(floorPeak, c.peakMiB);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const double n = static_cast<double>(state.iterations());
    if (n == 0) return;
    state.counters["ours_cpu_ms"] = ours / n * 1e3;
    state.counters["gl_cpu_ms"] = gl / n * 1e3;
    state.counters["floor_cpu_ms"] = floor / n * 1e3;
    state.counters["ratio_cpu_gl"] = gl > 0 ? ours / gl : 0.0;
    state.counters["ours_peak_MiB"] = oursPeak;
    state.counters["gl_peak_MiB"] = glPeak;
    state.counters["floor_peak_MiB"] = floorPeak;
    state.counters["ratio_peak_gl"] = glPeak > 0 ? oursPeak / glPeak : 0.0;
}
// The count is fixed at ten, which makes thirty child processes, instead of letting the library
// pick one.
BENCHMARK(BM_ShotHeadless)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
