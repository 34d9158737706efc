#pragma once

// The --perf counters and their report line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace halvren::render {
struct FrameTarget;
}

namespace halvren::app {


// The eight frame phases; draw becomes "rest" (draw minus its parts) in the averages.
enum class PerfPhase : std::uint8_t { update = 0, begin, shadow, models, mix, upload, draw, present };
constexpr std::size_t perfPhaseCount = 8;

// Timing accumulators in performance-counter units, averaged over 30-frame windows.
struct PerfCounters {
    std::array<std::uint64_t, perfPhaseCount> phases{};
    std::uint64_t interval = 0;
    std::uint32_t count = 0;
    std::uint64_t previousEnd = 0;
    bool previousKnown = false;

    std::array<float, perfPhaseCount> averages{};  // ms; rest in place of draw
    float frameAverage = 0.0f;                      // ms

    std::uint32_t window = 0;
    std::uint64_t totalFrames = 0;
    std::uint64_t totalInterval = 0;
    std::array<std::uint64_t, perfPhaseCount> totalPhases{};
};

// The program-wide counters the loop and the scene renderer add to.
PerfCounters& perfCounters();
void addPerfTime(PerfPhase phase, std::uint64_t ticks);

// After each present: counts the frame, and closes a window after 30 frames.
void endPerfFrame(PerfCounters& counters, std::uint64_t now, std::uint64_t frequency);

// Lowers the supersampling limit after two slow windows in a row.
void applyAutoDetail(const PerfCounters& counters, render::FrameTarget& frame);

// "perf: frames N, fps F, frame M ms, update …" or "perf: too few frames".
std::string formatPerfReport(const PerfCounters& counters, std::uint64_t frequency);
std::string formatPerfReport();

// The perf overlay's line.
std::string formatPerfOverlay(const PerfCounters& counters);

// Writes the text and a newline to the standard error stream under the log
// lock, whatever the log level.
void printLine(std::string_view text);

void warnShotFailed(std::string_view path, Error error);
void warnMixDumpFailed(std::string_view path, Error error);

// The mix dump: the samples as little-endian 32-bit floats, no header.
Status writeMixDump(const std::string& path, const std::vector<float>& samples);

}  // namespace halvren::app
