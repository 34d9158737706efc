/*
 * Checks the timing and output rules of the main loop with plain numbers, without a window or an
 * audio device. The world clock turns frame times into ticks of a FakeWorld, and ticksAfter
 * records the running total after each frame. The loop tests cover frame pace, audio top-up,
 * redraw decisions, camera steps, gamma and numbered file names. The remaining tests cover time
 * conversion, the switches that silence sound and the blocks of a mix dump.
 */
#include "app/loop/run_loop.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/loop/audio_stream.h"
#include "app/loop/run_modes.h"
#include "base/log.h"

namespace halvren::app {
namespace {

// Counts successful ticks and can fail at a chosen one. The failing tick is not counted, so with
// failAt 3 the total stays at 2.
struct FakeWorld {
    std::uint64_t ticks = 0;
    std::uint64_t failAt = 0;  // 0: never
    Status tick() {
        if (failAt != 0 && ticks + 1 == failAt) return Error::BadData;
        ++ticks;
        return {};
    }
};

// Steps the clock through a list of times and reports the ticks after each.
std::vector<std::uint64_t> ticksAfter(world::WorldClock& clock, FakeWorld& w, std::initializer_list<std::uint64_t> times) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t now : times) {
        // The clock keeps its state between calls, so a later list of times carries on where the
        // previous one ended.
        advanceWorldClock(clock, now, [&w] { return w.tick(); });
        out.push_back(w.ticks);
    }
    return out;
}

TEST(WorldClock, StepsEveryFull33Milliseconds) {
    world::WorldClock clock;
    FakeWorld w;
    // Starts the clock, then 32 ms is not a step, 33 is, and a long frame catches up.
    EXPECT_EQ(ticksAfter(clock, w, {1000, 1032, 1033, 1065, 1066, 1400}),
              (std::vector<std::uint64_t>{0, 0, 1, 1, 2, 12}));
    // At 1400, 334 ms have passed since the step at 1066: ten steps run, and the 4 ms left over
    // stay for the next frame because lastTick is 1396.
    EXPECT_EQ(clock.lastTick, 1000u + 12 * 33);
    EXPECT_EQ(clock.lastUpdate, 1400u);
}

TEST(WorldClock, SpeedRunsSeveralTicksPerStep) {
    world::WorldClock clock;
    clock.speed = 3;
    FakeWorld w;
    // The 66 ms from 43 to 109 are two steps of three ticks each, taking the total from 3 to 9.
    EXPECT_EQ(ticksAfter(clock, w, {10, 43, 109}), (std::vector<std::uint64_t>{0, 3, 9}));
}

TEST(WorldClock, SpeedZeroFreezesWithoutBacklog) {
    world::WorldClock clock;
    clock.speed = 0;
    FakeWorld w;
    EXPECT_EQ(ticksAfter(clock, w, {100, 140, 1000}), (std::vector<std::uint64_t>{0, 0, 0}));
    // Kept in phase: 1000 − ((1000 − 133 − 33) mod 33) = 1000 − 9.
    EXPECT_EQ(clock.lastTick, 991u);
    clock.speed = 1;
    // From 991, 1010 is only 19 ms on, while 1024 is exactly 33 and gives one tick. The frozen
    // time is not made up.
    EXPECT_EQ(ticksAfter(clock, w, {1010, 1024}), (std::vector<std::uint64_t>{0, 1}));
}

TEST(WorldClock, PausedStoppedOrResetClockHoldsAtNow) {
    FakeWorld w;
    world::WorldClock paused;
    paused.lastTick = 100;
    paused.paused = true;
    EXPECT_EQ(ticksAfter(paused, w, {10000}), (std::vector<std::uint64_t>{0}));
    // Moving lastTick along with the time while paused keeps the 9,900 ms from being run as ticks
    // later.
    EXPECT_EQ(paused.lastTick, 10000u);

    // After a background pause the clock is 0 and restarts without a burst.
    world::WorldClock reset;
    reset.lastTick = 0;
    EXPECT_EQ(ticksAfter(reset, w, {20000, 20033}), (std::vector<std::uint64_t>{0, 1}));
}

TEST(WorldClock, FailedTickStopsTheWorldAndDropsTheRest) {
    LogCapture log;
    world::WorldClock clock;
    FakeWorld w;
    w.failAt = 3;
    // The clock starts at 1 because a lastTick of 0 means not started. At 331 ten steps are due;
    // the third fails, the other seven are dropped, and the frame at 400 runs none.
    EXPECT_EQ(ticksAfter(clock, w, {1, 331, 400}), (std::vector<std::uint64_t>{0, 2, 2}));
    EXPECT_TRUE(clock.stopped);
    EXPECT_TRUE(log.contains("error: world tick failed, game stopped: BadData"));
}

TEST(RunLoop, PaceAndAudioTarget) {
    struct Case {
        PaceInputs in;
        std::uint32_t pace;
        std::uint32_t audioFrames;
    };
    const Case cases[] = {
        {{true, true, true, 15, 60}, 0, 2646},     // fixed step: unpaced
        {{false, true, true, 15, 60}, 30, 2910},   // hidden: 2 × 33 ms
        {{false, false, true, 15, 60}, 15, 5821},  // background: 2 × 66 ms
        {{false, false, true, 0, 60}, 60, 2646},   // background pace off
        {{false, false, false, 15, 144}, 144, 2646},
        {{false, false, false, 15, 10}, 10, 8820},
        {{false, false, false, 15, 0}, 0, 2646},
        {{false, false, false, 15, 7}, 7, 12524},  // 2 × 142 ms
    };
    for (const Case& c : cases) {
        // The first rule that applies wins: fixed step, hidden, background with a pace set, then
        // the last input as it is.
        const std::uint32_t pace = framePace(c.in);
        EXPECT_EQ(pace, c.pace);
        // The target is two frames of whole milliseconds at 44,100 Hz, and at least 60 ms (2,646).
        // At pace 7: 1000 / 7 = 142 ms, and 284 × 44.1 gives 12,524.
        EXPECT_EQ(audioTopUpTarget(pace), c.audioFrames) << "pace " << pace;
    }
    // A pace of 0 means no budget; otherwise a second in nanoseconds is divided by the pace and
    // rounded down.
    EXPECT_EQ(frameBudgetNs(0), 0u);
    EXPECT_EQ(frameBudgetNs(120), 8333333u);
    EXPECT_EQ(frameBudgetNs(7), 142857142u);
}

TEST(RunLoop, RedrawOnlyWhenTheKeyChanges) {
    std::optional<RedrawKey> last;
    RedrawKey key;
    key.tick = 5;
    EXPECT_TRUE(decideDraw(false, key, last, 0).draw);  // first frame
    DrawDecision same = decideDraw(false, key, last, 0);
    EXPECT_FALSE(same.draw);
    // An undrawn frame is paced at 120 when the given rate is 0, and at the given rate otherwise.
    EXPECT_EQ(same.pace, 120u);
    EXPECT_EQ(decideDraw(false, key, last, 60).pace, 60u);
    // The plus sign turns each lambda into a plain function pointer, giving the list a single
    // element type.
    for (auto change : {+[](RedrawKey& k) { k.tick++; }, +[](RedrawKey& k) { k.pointerX += 1; },
                        +[](RedrawKey& k) { k.scrollY += 1; }, +[](RedrawKey& k) { k.zoom = 2; },
                        +[](RedrawKey& k) { k.factor = 2; }, +[](RedrawKey& k) { k.layout += 1000; }}) {
        RedrawKey changed = *last;
        change(changed);
        EXPECT_TRUE(decideDraw(false, changed, last, 0).draw);
        // The same key again is not drawn, which shows that decideDraw stored it in last.
        EXPECT_FALSE(decideDraw(false, changed, last, 0).draw);
    }
    // A forced frame clears the key, so the next one is drawn too.
    EXPECT_TRUE(decideDraw(true, *last, last, 0).draw);
    EXPECT_FALSE(last.has_value());
    EXPECT_TRUE(decideDraw(false, key, last, 0).draw);
}

TEST(RunLoop, CameraStepsSinceTheLastFrame) {
    EXPECT_EQ(cameraSteps(10, 7), 3u);
    // 93 steps would be due, but a single frame makes 30 at most.
    EXPECT_EQ(cameraSteps(100, 7), 30u);
    // A counter that went backwards gives 0; plain unsigned subtraction would wrap to a huge
    // number.
    EXPECT_EQ(cameraSteps(5, 7), 0u);
    EXPECT_EQ(cameraSteps(7, 7), 0u);
}

TEST(RunLoop, GammaTable) {
    std::array<std::uint8_t, 256> table{};
    // The exponent is 100 divided by the setting, so 100 leaves each value as it is. Results are
    // rounded to the nearest whole number.
    buildGammaTable(100.0f, table);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[std::size_t(i)], i);
    buildGammaTable(200.0f, table);  // exponent 0.5
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[64], 128);   // sqrt(64/255) × 255 = 127.75
    EXPECT_EQ(table[255], 255);
    buildGammaTable(0.0f, table);  // exponent capped at 10
    EXPECT_EQ(table[128], 0);      // (128/255)^10 × 255 = 0.26
    EXPECT_EQ(table[250], 209);    // 208.6
}

TEST(RunLoop, NumberedFramePaths) {
    EXPECT_EQ(*numberedPngPath("rec", 7, 5), "rec/00007.png");
    EXPECT_EQ(*numberedPngPath("out", 0, 3), "out/000.png");
    EXPECT_EQ(*numberedPngPath("out", 999, 3), "out/999.png");
    // The digit count is a minimum width, so a larger number makes the name longer and is not cut.
    EXPECT_EQ(*numberedPngPath("out", 1000, 3), "out/1000.png");
    // 592 letters, the slash, three digits and the four characters of .png add up to 600; one
    // letter more is refused.
    EXPECT_TRUE(numberedPngPath(std::string(592, 'a'), 1, 3));  // exactly 600 bytes
    auto tooLong = numberedPngPath(std::string(593, 'a'), 1, 3);
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error(), Error::NoSpaceLeft);
}

TEST(RunModes, TicksForTimeAndDeadline) {
    struct Case {
        std::uint64_t ms, ticks;
    };
    // Ticks are ms × 30 / 1000 rounded down: 33 gives 0.99, so 0, and 34 gives 1.02, so 1.
    // Multiplying the largest value first would overflow, so its expected result is built from
    // quotient and remainder.
    for (const Case& c : {Case{0, 0}, Case{33, 0}, Case{34, 1}, Case{66, 1}, Case{67, 2}, Case{1000, 30},
                          Case{1001, 30}, Case{~0ull, ~0ull / 1000 * 30 + (~0ull % 1000) * 30 / 1000}}) {
        EXPECT_EQ(ticksForTime(c.ms), c.ticks) << c.ms;
    }
    EXPECT_EQ(quitDeadline(500, 5), 5500u);
    EXPECT_EQ(quitDeadline(500, 0), 500u);
    // The seconds become milliseconds added to the start; a sum too large for 64 bits stays at the
    // maximum.
    EXPECT_EQ(quitDeadline(500, ~0ull), ~0ull);
}

TEST(AudioStream, SoundSwitches) {
    struct Case {
        const char* what;
        bool muteVariable;
        void (*change)(config::CommandLineOptions&);
        bool wanted;
    };
    const Case cases[] = {
        {"plain", false, [](config::CommandLineOptions&) {}, true},
        {"HALVREN_MUTE", true, [](config::CommandLineOptions&) {}, false},
        {"--mute", false, [](config::CommandLineOptions& o) { o.mute = true; }, false},
        {"--frames", false, [](config::CommandLineOptions& o) { o.frames = 2; }, false},
        {"--input", false, [](config::CommandLineOptions& o) { o.inputScript = "q"; }, false},
        {"--shot", false, [](config::CommandLineOptions& o) { o.shotPath = "a.png"; }, false},
        {"--mix-dump", false, [](config::CommandLineOptions& o) { o.mixDumpPath = "m.raw"; }, true},
    };
    for (const Case& c : cases) {
        config::CommandLineOptions options;
        c.change(options);
        // Each switch is tried alone on fresh options. A mix dump is the one listed here that
        // leaves sound on.
        EXPECT_EQ(soundWanted(options, c.muteVariable), c.wanted) << c.what;
    }
    config::CommandLineOptions options;
    EXPECT_FALSE(sfxAndVoiceMuted(options, false));
    EXPECT_TRUE(sfxAndVoiceMuted(options, true));
    options.noSfx = true;
    EXPECT_TRUE(sfxAndVoiceMuted(options, false));
}

TEST(AudioStream, MixDumpGrowsByAThirtiethOfASecond) {
    data::Mixer mixer;
    std::vector<float> samples;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(appendMixDump(mixer, samples));
    // A thirtieth of a second is 1,470 stereo frames, or 2,940 floats; ten blocks of 4-byte floats
    // make 117,600 bytes.
    EXPECT_EQ(samples.size() * sizeof(float), 117600u);
}

TEST(AudioStream, MixDumpRecordsTheMixer) {
    // 2,000 frames of a half-level tone: the first dump block is full of it,
    // the second holds its last 530 frames and then silence.
    data::Sound half{std::vector<std::int16_t>(2000, 16384), 1, 44100};
    data::Mixer mixer;
    ASSERT_TRUE(data::startSound(mixer, data::SoundCategory::sfx, half, 1.0f, 0.0f, false));
    std::vector<float> samples;
    ASSERT_TRUE(appendMixDump(mixer, samples));
    ASSERT_TRUE(appendMixDump(mixer, samples));
    ASSERT_EQ(samples.size(), 2u * 2940u);
    EXPECT_FLOAT_EQ(samples[0], 0.5f);
    EXPECT_FLOAT_EQ(samples[2939], 0.5f);
    // Samples are interleaved in stereo, so a frame's index is doubled. The first block used 1,470
    // of the 2,000 frames, so frame 529 of the second is the last with the tone.
    EXPECT_FLOAT_EQ(samples[2940 + 2 * 529], 0.5f);
    EXPECT_FLOAT_EQ(samples[2940 + 2 * 530], 0.0f);
    // A sound that does not loop leaves the mixer once it has played to its end.
    EXPECT_TRUE(mixer.playing.empty());
}

}  // namespace
}  // namespace halvren::app
