/*
 * Tests the audio top-up and the opening of the device against real SDL streams. The fixture's
 * stream has no device behind it, so nothing drains it and the queued amount shows exactly what
 * the top-up added. The opening tests pick SDL's driver by hint and need no sound hardware.
 */
#include "app/loop/audio_stream.h"

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include "base/log.h"

#include "data/sound/mixer.h"

namespace halvren::app {
namespace {

using data::findPlayingSound;
using data::Mixer;
using data::Sound;
using data::SoundCategory;
using data::startSound;

class AudioStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input and output formats are the same, so SDL converts nothing and queued bytes map
        // straight to mixed frames.
        SDL_AudioSpec spec{SDL_AUDIO_F32LE, 2, 44100};
        stream = SDL_CreateAudioStream(&spec, &spec);
        ASSERT_NE(stream, nullptr) << SDL_GetError();
    }
    void TearDown() override { SDL_DestroyAudioStream(stream); }
    // A frame is two channels of 4-byte floats, 8 bytes.
    int queuedFrames() const { return SDL_GetAudioStreamQueued(stream) / 8; }
    SDL_AudioStream* stream = nullptr;
};

TEST_F(AudioStreamTest, TopUpMixesTheMissingFramesAndAdvancesTheSounds) {
    Mixer mixer;
    Sound tone{std::vector<std::int16_t>(10000, 16384), 1, 44100};
    std::uint32_t id = *startSound(mixer, SoundCategory::music, tone, 1, 0, false);
    topUpAudio(mixer, stream, 60);
    // 60 ms at 44100 Hz is 2646 frames, more than two frames at 60 a second, 1470.
    EXPECT_EQ(queuedFrames(), 2646);
    EXPECT_DOUBLE_EQ(findPlayingSound(mixer, id)->position, 2646.0);
    float first[2];
    ASSERT_EQ(SDL_GetAudioStreamData(stream, first, sizeof first), static_cast<int>(sizeof first));
    // 16384 of 32768 is 0.5, and the mono tone reaches both channels.
    EXPECT_FLOAT_EQ(first[0], 0.5f);
    EXPECT_FLOAT_EQ(first[1], 0.5f);
}

TEST_F(AudioStreamTest, TopUpKeepsTheLargerOfSixtyMillisecondsAndTwoFrames) {
    Mixer mixer;
    topUpAudio(mixer, stream, 144);
    EXPECT_EQ(queuedFrames(), 2646);
    topUpAudio(mixer, stream, 144);
    EXPECT_EQ(queuedFrames(), 2646);
    // Two frames at 10 a second last 200 ms, 8820 samples per channel.
    topUpAudio(mixer, stream, 10);
    EXPECT_EQ(queuedFrames(), 8820);
}

TEST(AudioStream, OpensOnTheDummyDevice) {
    ASSERT_TRUE(SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE));
    auto stream = openAudioStream();
    ASSERT_TRUE(stream) << errorName(stream.error());
    EXPECT_NE(*stream, nullptr);
    SDL_DestroyAudioStream(*stream);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
}

TEST(AudioStream, AnAudioSystemThatCannotStartIsNamed) {
    ASSERT_TRUE(SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "no-such-driver", SDL_HINT_OVERRIDE));
    LogCapture log;
    auto stream = openAudioStream();
    // Reset before the assertions, so a failure cannot leave the bad driver set for later tests.
    SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error(), Error::SdlInit);
    EXPECT_TRUE(log.contains("warning: audio: ")) << log.text();
}

}  // namespace
}  // namespace halvren::app
