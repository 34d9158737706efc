/*
 * Feeds made-up frame times to the performance counters and compares the report, the overlay text
 * and the automatic detail limit that follow from them. runFrames adds phase times to a
 * PerfCounters and ends each frame at a counter value the test moves itself, so no real clock
 * takes part. Thirty counted frames complete a window, and the expected figures come from
 * completed windows. The last tests write mix dumps to a temporary folder and check the wording of
 * the warnings.
 */
#include "app/loop/perf_report.h"

#include <gtest/gtest.h>

#include "render/frame_target.h"
#include "base/log.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

constexpr std::uint64_t frequency = 1000000;  // counter units of 1 µs

// Frames of `frameUs` each, with the given phase times per frame.
void runFrames(PerfCounters& c, std::uint64_t& now, int frames, std::uint64_t frameUs,
               std::array<std::uint64_t, perfPhaseCount> phaseUs = {}) {
    for (int i = 0; i < frames; ++i) {
        // Phase times are added before endPerfFrame closes the frame they belong to. Their order
        // is update, begin, shadow, models, mix, upload, draw, present.
        for (std::size_t p = 0; p < perfPhaseCount; ++p) c.phases[p] += phaseUs[p];
        now += frameUs;
        endPerfFrame(c, now, frequency);
    }
}

TEST(PerfReport, TooFewFramesForAWindow) {
    PerfCounters c;
    std::uint64_t now = 0;
    runFrames(c, now, 30, 16000);  // the first frame end only starts the count: 29 frames
    EXPECT_EQ(formatPerfReport(c, frequency), "perf: too few frames");
}

TEST(PerfReport, OnlyCompletedWindowsCount) {
    PerfCounters c;
    std::uint64_t now = 0;
    // update 2 ms, draw 10 ms of which begin 1 and models 3, present 1 ms;
    // the first frame end only starts the count.
    runFrames(c, now, 1, 0);
    // The 95 counted frames fill three windows of 30, and the 5 left over are not reported. Draw
    // encloses begin and models, so the rest is 10 − 1 − 3 = 6 ms.
    runFrames(c, now, 95, 20000, {2000, 1000, 0, 3000, 0, 0, 10000, 1000});
    EXPECT_EQ(formatPerfReport(c, frequency),
              "perf: frames 90, fps 50.0, frame 20.00 ms, update 2.00, begin 1.00, shadow 0.00, models 3.00, mix "
              "0.00, upload 0.00, rest 6.00, present 1.00");
    EXPECT_EQ(c.window, 3u);
    // Once a window is complete, the draw slot holds the rest, not the whole 10 ms.
    EXPECT_FLOAT_EQ(c.averages[static_cast<std::size_t>(PerfPhase::draw)], 6.0f);
    EXPECT_EQ(formatPerfOverlay(c),
              "fps 50 frame 20.0 update 2.0 begin 1.0 shadow 0.0 models 3.0 mix 0.0 upload 0.0 rest 6.0 present 1.0");
}

TEST(PerfReport, ZeroFrameTimeGivesZeroFps) {
    PerfCounters c;
    std::uint64_t now = 5;
    // The window's 30 frames take no time at all, so the rate must come out as 0 and not as a
    // division by zero.
    runFrames(c, now, 31, 0);
    EXPECT_EQ(formatPerfReport(c, frequency).substr(0, 39), "perf: frames 30, fps 0.0, frame 0.00 ms");
    EXPECT_EQ(formatPerfOverlay(c).substr(0, 15), "fps 0 frame 0.0");
}

TEST(PerfReport, RestNeverGoesNegative) {
    PerfCounters c;
    std::uint64_t now = 0;
    // Begin (5 ms) exceeds the draw time that should contain it (1 ms): 1 − 5 would give −4, and
    // the rest is held at 0.
    runFrames(c, now, 31, 1000, {0, 5000, 0, 0, 0, 0, 1000, 0});
    EXPECT_EQ(c.averages[static_cast<std::size_t>(PerfPhase::draw)], 0.0f);
}

// Drives automatic detail through windows that are slow (true) or fast.
std::uint32_t limitAfter(std::uint32_t factor, std::initializer_list<bool> slowWindows, std::uint32_t requested = 0,
                         bool allowed = true) {
    PerfCounters c;
    render::FrameTarget frame;
    frame.factor = factor;
    frame.requested = requested;
    frame.autoAllowed = allowed;
    std::uint64_t now = 0;
    runFrames(c, now, 1, 0);
    for (bool slow : slowWindows) {
        // The 50 ms of present must not count as work, or the fast windows would be slow too. The
        // log line below shows 31.0 ms, the update time alone.
        runFrames(c, now, 30, 1000, {slow ? 31000u : 1000u, 0, 0, 0, 0, 0, 0, 50000});
        // Examining a window twice would turn one slow window into two, and the single-window case
        // below would lower the limit.
        applyAutoDetail(c, frame);
        applyAutoDetail(c, frame);  // the same window is examined once
    }
    return frame.limit;
}

TEST(PerfReport, AutomaticDetail) {
    // The detail message is logged at info level, so the level is opened for this block and set
    // back to warn after it.
    setLogLevel(LogLevel::info);
    {
        LogCapture log;
        EXPECT_EQ(limitAfter(3, {true, true}), 2u);
        EXPECT_TRUE(log.contains("info: frame 31.0 ms \xE2\x80\x94 detail 3 \xE2\x86\x92 2"));
    }
    setLogLevel(LogLevel::warn);
    // A limit of 4 means nothing was lowered: the fast window in between breaks the run of two
    // slow ones.
    EXPECT_EQ(limitAfter(3, {true, false, true}), 4u);
    EXPECT_EQ(limitAfter(3, {true}), 4u);
    EXPECT_EQ(limitAfter(1, {true, true}), 4u);                // factor 1 is the floor
    EXPECT_EQ(limitAfter(3, {true, true}, 3), 4u);             // --hires fixes the factor
    EXPECT_EQ(limitAfter(3, {true, true}, 0, false), 4u);      // not allowed
    EXPECT_EQ(limitAfter(4, {true, true, true, true}), 3u);    // the counter starts again after lowering
}

TEST(PerfReport, MixDumpIsRawFloats) {
    testing::TempDir dir;
    const std::vector<float> samples{0.0f, 1.0f, -0.5f};
    ASSERT_TRUE(writeMixDump(dir.file("mix.raw"), samples));
    // The floats are little-endian: 1.0 is 00 00 80 3f and −0.5 is 00 00 00 bf. The length 12 is
    // given because the text contains zero bytes.
    EXPECT_EQ(dir.read("mix.raw"), std::string("\0\0\0\0\0\0\x80\x3f\0\0\0\xbf", 12));
    // Empty samples still replace the earlier file, leaving it with no bytes.
    ASSERT_TRUE(writeMixDump(dir.file("mix.raw"), {}));
    EXPECT_EQ(dir.read("mix.raw"), "");
    Status failed = writeMixDump(dir.file("missing/mix.raw"), samples);
    EXPECT_FALSE(failed);
}

TEST(PerfReport, WarningLines) {
    LogCapture log;
    warnShotFailed("a.png", Error::Sdl);
    warnMixDumpFailed("mix.raw", Error::AccessDenied);
    EXPECT_EQ(log.text(), "warning: shot a.png: Sdl\nwarning: mix dump: mix.raw: AccessDenied\n");
    // A long path is cut as names in messages are.
    warnShotFailed(std::string(500, 'p') + ".png", Error::FileNotFound);
    EXPECT_TRUE(log.contains("\nwarning: shot " + std::string(300, 'p') + "\xE2\x80\xA6: FileNotFound\n")) << log.text();
    warnMixDumpFailed(std::string(500, 'm') + ".raw", Error::AccessDenied);
    EXPECT_TRUE(log.contains("\nwarning: mix dump: " + std::string(300, 'm') + "\xE2\x80\xA6: AccessDenied\n"))
        << log.text();
    // Together with the matches above, this fixes the cut at exactly 300 characters before the
    // ellipsis.
    EXPECT_FALSE(log.contains(std::string(301, 'p')));
    EXPECT_FALSE(log.contains(std::string(301, 'm')));
    // printLine writes its line even when the log level silences all messages.
    setLogLevel(LogLevel::none);
    printLine("perf: too few frames");
    setLogLevel(LogLevel::warn);
    EXPECT_TRUE(log.contains("perf: too few frames\n"));
}

}  // namespace
}  // namespace halvren::app
