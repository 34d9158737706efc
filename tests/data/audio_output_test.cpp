/*
 * Checks the switch that mutes effects and voices, and the short click played by the interface. A
 * fake sound source behind a real cache logs the names it is asked for, and the mixer's list of
 * playing sounds shows the result without an audio device.
 */
#include "data/sound/audio_output.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_audio.h>

#include "base/log.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

TEST(SoundSwitches, NoSfxMutesEffectsAndVoicesOnly) {
    Mixer mixer;
    applyNoSfx(mixer, true);
    EXPECT_TRUE(mixer.categoryMuted[static_cast<int>(SoundCategory::sfx)]);
    EXPECT_TRUE(mixer.categoryMuted[static_cast<int>(SoundCategory::voice)]);
    EXPECT_FALSE(mixer.categoryMuted[static_cast<int>(SoundCategory::music)]);
    Mixer untouched;
    applyNoSfx(untouched, false);
    EXPECT_FALSE(untouched.categoryMuted[static_cast<int>(SoundCategory::sfx)]);
}

// The source's callbacks capture this, so a fixture must stay where it was built and not be copied
// or moved. The cache comes after the members its callbacks use, and so is destroyed before them.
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
    // The name is tried as given first and then with ".wav" added; only the second attempt matches
    // here.
    EXPECT_EQ(f.asked, (std::vector<std::string>{"effects:menu1", "effects:menu1.wav"}));
}

TEST(UiClick, SilentWhenSoundIsOffOrTheClickIsMissing) {
    ClickFixture f;
    playUiClick(AudioOutput{false, &f.cache, &f.mixer}, "menu1");
    EXPECT_TRUE(f.mixer.playing.empty());
    // With sound off the call returns before any lookup, so the source is not even asked.
    EXPECT_TRUE(f.asked.empty());
    playUiClick(AudioOutput{true, nullptr, &f.mixer}, "menu1");
    EXPECT_TRUE(f.mixer.playing.empty());
    setLogLevel(LogLevel::warn);
    // The capture has to exist before the call, and the level must let warnings through, for the
    // message to be seen.
    LogCapture log;
    playUiClick(AudioOutput{true, &f.cache, &f.mixer}, "nope");
    EXPECT_TRUE(f.mixer.playing.empty());
    EXPECT_TRUE(log.contains("sound nope: not found"));
}

}  // namespace
}  // namespace halvren::data
