/*
 * Adds up timer ticks per frame phase and turns them into window averages and run totals.
 * addPerfTime feeds the open window and endPerfFrame closes it; applyAutoDetail and the overlay
 * then read the averages, while the report reads the totals. The last functions write log lines
 * and the mix dump.
 */
#include "app/loop/perf_report.h"

#include "base/program_state.h"

#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstring>

#include "render/frame_target.h"
#include "base/fs.h"
#include "base/log.h"
#include "base/text.h"

namespace halvren {
// The log's line writer (base/log.cpp), used here without the level check.
void writeLogLine(std::string_view prefix, std::string_view message);
}  // namespace halvren

namespace halvren::app {

namespace {

constexpr std::size_t windowFrames = 30;
// Indexed by PerfPhase, so the order must follow the enum; "rest" stands in draw's place.
constexpr std::array<const char*, perfPhaseCount> phaseNames{"update", "begin",  "shadow", "models",
                                                             "mix",    "upload", "rest",   "present"};

double toMs(std::uint64_t ticks, std::uint64_t frequency) {
    return frequency == 0 ? 0.0 : double(ticks) * 1000.0 / double(frequency);
}

}  // namespace

// The function-local static is built on first use, so code that runs during static initialisation
// can already reach it.
PerfCounters& perfCounters() {
    static PerfCounters counters;
    return counters;
}

namespace {
// The variable exists only so that its initialiser registers the reset.
const bool perfReset = registerProgramStateReset([] { perfCounters() = PerfCounters{}; });
}  // namespace

void addPerfTime(PerfPhase phase, std::uint64_t ticks) { perfCounters().phases[static_cast<std::size_t>(phase)] += ticks; }

void endPerfFrame(PerfCounters& c, std::uint64_t now, std::uint64_t frequency) {
    // The first call has no earlier end to measure from and only sets the mark, so the first
    // window closes on the 31st call.
    if (c.previousKnown) {
        c.interval += now - c.previousEnd;
        ++c.count;
    }
    c.previousEnd = now;
    c.previousKnown = true;
    if (c.count < windowFrames) return;

    std::array<std::uint64_t, perfPhaseCount> phases = c.phases;
    const std::size_t draw = static_cast<std::size_t>(PerfPhase::draw);
    std::uint64_t parts = 0;
    for (std::size_t i = static_cast<std::size_t>(PerfPhase::begin); i < draw; ++i) parts += phases[i];
    // With draw at 10 and its parts, begin to upload, adding up to 8, the rest is 2. Parts above
    // draw give 0 instead of wrapping round.
    phases[draw] = phases[draw] > parts ? phases[draw] - parts : 0;
    for (std::size_t i = 0; i < perfPhaseCount; ++i) {
        c.averages[i] = static_cast<float>(toMs(phases[i], frequency) / c.count);
        // Taken from the adjusted copy, so the totals hold the rest in draw's slot too.
        c.totalPhases[i] += phases[i];
    }
    c.frameAverage = static_cast<float>(toMs(c.interval, frequency) / c.count);
    c.totalFrames += c.count;
    c.totalInterval += c.interval;
    ++c.window;
    // The averages and previousEnd stay: the overlay keeps its figures until the next window
    // closes, and the next interval starts without a gap.
    c.phases.fill(0);
    c.interval = 0;
    c.count = 0;
}

void applyAutoDetail(const PerfCounters& c, render::FrameTarget& frame) {
    // Called more often than windows close, so each window number is judged only once.
    if (c.window == frame.examinedWindow) return;
    frame.examinedWindow = c.window;
    if (frame.requested != 0 || !frame.autoAllowed || frame.factor < 2) return;
    float total = 0.0f;
    // Stops before present, the last phase, so its time never counts as slowness.
    for (std::size_t i = 0; i + 1 < perfPhaseCount; ++i) total += c.averages[i];
    if (total <= 30.0f) {
        frame.slowWindows = 0;
        return;
    }
    // The first slow window only raises the count and the second goes on to lower the limit. A
    // fast window in between starts the count again.
    if (frame.slowWindows++ == 0) return;
    frame.slowWindows = 0;
    const std::uint32_t old = frame.factor;
    // The factor is at least 2 here, so the limit stays at 1 or more.
    frame.limit = old - 1;
    char line[96];
    std::snprintf(line, sizeof line, "frame %.1f ms \xE2\x80\x94 detail %u \xE2\x86\x92 %u", double(total), old, old - 1);
    logInfof(line);
}

std::string formatPerfReport(const PerfCounters& c, std::uint64_t frequency) {
    if (c.totalFrames == 0) return "perf: too few frames";
    const double frame = toMs(c.totalInterval, frequency) / double(c.totalFrames);
    const double fps = frame > 0.0 ? 1000.0 / frame : 0.0;
    char buffer[512];
    int used = std::snprintf(buffer, sizeof buffer, "perf: frames %llu, fps %.1f, frame %.2f ms",
                             static_cast<unsigned long long>(c.totalFrames), fps, frame);
    // snprintf returns the length it wanted to write, so used can pass the buffer's size; the
    // check then ends the loop with the text cut but terminated.
    for (std::size_t i = 0; i < perfPhaseCount && used > 0 && std::size_t(used) < sizeof buffer; ++i) {
        used += std::snprintf(buffer + used, sizeof buffer - std::size_t(used), ", %s %.2f", phaseNames[i],
                              toMs(c.totalPhases[i], frequency) / double(c.totalFrames));
    }
    return buffer;
}

std::string formatPerfReport() { return formatPerfReport(perfCounters(), SDL_GetPerformanceFrequency()); }

std::string formatPerfOverlay(const PerfCounters& c) {
    const double frame = c.frameAverage;
    char buffer[256];
    int used = std::snprintf(buffer, sizeof buffer, "fps %.0f frame %.1f", frame > 0.0 ? 1000.0 / frame : 0.0, frame);
    for (std::size_t i = 0; i < perfPhaseCount && used > 0 && std::size_t(used) < sizeof buffer; ++i) {
        used += std::snprintf(buffer + used, sizeof buffer - std::size_t(used), " %s %.1f", phaseNames[i],
                              double(c.averages[i]));
    }
    return buffer;
}

void printLine(std::string_view text) { writeLogLine("", text); }

void warnShotFailed(std::string_view path, Error error) {
    logWarningf("shot ", text::cutLongWords(path), ": ", errorName(error));
}

void warnMixDumpFailed(std::string_view path, Error error) {
    logWarningf("mix dump: ", text::cutLongWords(path), ": ", errorName(error));
}

Status writeMixDump(const std::string& path, const std::vector<float>& samples) {
    static_assert(sizeof(float) == 4, "the dump holds 32-bit floats");
    std::string bytes(samples.size() * sizeof(float), '\0');
    // Little-endian on every machine we build for; copied as is.
    if (!samples.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
    // No samples still write a file, an empty one.
    return fs::writeFileAtomic(path, bytes);
}

}  // namespace halvren::app
