#include "data/audio_output.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_audio.h>

#include "base/log.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

TEST(SoundSwitches, DeviceOpensOnlyWithoutMuteOrBatchModes) {
    struct Case {
        const char* name;
        SoundSwitchInputs inputs;
        bool muteEnv;
        bool wanted;
    };
    const Case cases[] = {
        {"plain run", {}, false, true},
        {"--mute", {true, false, false, false, 0}, false, false},
        {"--shot", {false, false, true, false, 0}, false, false},
        {"--input", {false, false, false, true, 0}, false, false},
        {"--frames 3", {false, false, false, false, 3}, false, false},
        {"--no-sfx keeps the device", {false, true, false, false, 0}, false, true},
        {"HALVREN_MUTE empty", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScopedEnv mute("HALVREN_MUTE", c.muteEnv ? "" : nullptr);
        EXPECT_EQ(soundWanted(c.inputs), c.wanted);
    }
}

TEST(SoundSwitches, NoSfxMutesEffectsAndVoicesOnly) {
    for (bool fromEnv : {false, true}) {
        SCOPED_TRACE(fromEnv ? "HALVREN_NO_SFX" : "--no-sfx");
        testing::ScopedEnv noSfx("HALVREN_NO_SFX", fromEnv ? "0" : nullptr);
        Mixer mixer;
        SoundSwitchInputs inputs;
        inputs.noSfxOption = !fromEnv;
        applyNoSfx(mixer, inputs);
        EXPECT_TRUE(mixer.categoryMuted[static_cast<int>(SoundCategory::sfx)]);
        EXPECT_TRUE(mixer.categoryMuted[static_cast<int>(SoundCategory::voice)]);
        EXPECT_FALSE(mixer.categoryMuted[static_cast<int>(SoundCategory::music)]);
    }
    testing::ScopedEnv noSfx("HALVREN_NO_SFX", nullptr);
    Mixer mixer;
    applyNoSfx(mixer, {});
    EXPECT_FALSE(mixer.categoryMuted[static_cast<int>(SoundCategory::sfx)]);
}

struct ClickFixture {
    Sound click{{100, 200}, 1, 22050};
    std::vector<std::string> asked;
    SoundCache cache{[this] {
        SoundSource source;
        source.findSound = [this](SoundArchive archive, std::string_view name) -> std::optional<std::uint64_t> {
            asked.push_back(std::string(archive == SoundArchive::effects ? "effects:" : "voice:") + std::string(name));
            if (name == "menu1.wav") return 4;
            return std::nullopt;
        };
        source.decodeSound = [this](SoundArchive, std::string_view) -> Result<Sound> { return click; };
        return source;
    }()};
    Mixer mixer;
};

TEST(UiClick, PlaysTheEffectOnceAtFullLevel) {
    ClickFixture f;
    playUiClick(AudioOutput{true, &f.cache, &f.mixer}, "menu1");
    ASSERT_EQ(f.mixer.playing.size(), 1u);
    const PlayingSound& p = f.mixer.playing[0];
    EXPECT_EQ(p.category, SoundCategory::sfx);
    EXPECT_EQ(p.gain, 1.0f);
    EXPECT_EQ(p.pan, 0.0f);
    EXPECT_FALSE(p.loop);
    EXPECT_EQ(f.asked, (std::vector<std::string>{"effects:menu1", "effects:menu1.wav"}));
}

TEST(UiClick, SilentWhenSoundIsOffOrTheClickIsMissing) {
    ClickFixture f;
    playUiClick(AudioOutput{false, &f.cache, &f.mixer}, "menu1");
    EXPECT_TRUE(f.mixer.playing.empty());
    EXPECT_TRUE(f.asked.empty());
    playUiClick(AudioOutput{true, nullptr, &f.mixer}, "menu1");
    EXPECT_TRUE(f.mixer.playing.empty());
    setLogLevel(LogLevel::warn);
    LogCapture log;
    playUiClick(AudioOutput{true, &f.cache, &f.mixer}, "nope");
    EXPECT_TRUE(f.mixer.playing.empty());
    EXPECT_TRUE(log.contains("sound nope: not found"));
}

class AudioStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_AudioSpec spec{SDL_AUDIO_F32LE, 2, 44100};
        stream = SDL_CreateAudioStream(&spec, &spec);
        ASSERT_NE(stream, nullptr) << SDL_GetError();
    }
    void TearDown() override { SDL_DestroyAudioStream(stream); }
    int queuedFrames() const { return SDL_GetAudioStreamQueued(stream) / 8; }
    SDL_AudioStream* stream = nullptr;
};

TEST_F(AudioStreamTest, PushMixesInChunksAndAdvancesTheSounds) {
    Mixer mixer;
    Sound tone{std::vector<std::int16_t>(10000, 16384), 1, 44100};
    std::uint32_t id = *startSound(mixer, SoundCategory::music, tone, 1, 0, false);
    ASSERT_TRUE(pushMixedAudio(mixer, stream, 3000));
    EXPECT_EQ(queuedFrames(), 3000);
    EXPECT_DOUBLE_EQ(findPlayingSound(mixer, id)->position, 3000.0);
    float first[2];
    ASSERT_EQ(SDL_GetAudioStreamData(stream, first, sizeof first), static_cast<int>(sizeof first));
    EXPECT_FLOAT_EQ(first[0], 0.5f);
    EXPECT_FLOAT_EQ(first[1], 0.5f);
}

TEST_F(AudioStreamTest, TopUpKeepsTheLargerOfSixtyMillisecondsAndTwoFrames) {
    Mixer mixer;
    ASSERT_TRUE(topUpAudioStream(mixer, stream, 16.0));
    EXPECT_EQ(queuedFrames(), 2646);
    ASSERT_TRUE(topUpAudioStream(mixer, stream, 16.0));
    EXPECT_EQ(queuedFrames(), 2646);
    ASSERT_TRUE(topUpAudioStream(mixer, stream, 50.0));
    EXPECT_EQ(queuedFrames(), 4410);
}

}  // namespace
}  // namespace halvren::data
