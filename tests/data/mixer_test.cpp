#include "data/sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace halvren::data {
namespace {

constexpr float unit = 1.0f / 32768.0f;

Sound makeSound(std::vector<std::int16_t> samples, std::uint32_t channels, std::uint32_t rate) {
    return Sound{std::move(samples), channels, rate};
}

struct MixCase {
    const char* name;
    Sound sound;
    float gain = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    SoundCategory category = SoundCategory::sfx;
    float master = 1.0f;
    float categoryVolume = 1.0f;
    bool muted = false;
    // Expected interleaved output in source-sample units (scaled by 1/32768 here).
    std::vector<float> expected;
    bool stillPlaying = true;
    double endPosition = 0.0;  // checked while still playing
};

TEST(Mixer, TableOfCases) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MixCase cases[] = {
        // Resampling: 22,050 Hz advances half a source frame per output frame.
        {"step 0.5 interpolates", makeSound({0, 1000, 2000, 3000, 4000}, 1, 22050), 1, 0, false,
         SoundCategory::sfx, 1, 1, false, {0, 0, 500, 500, 1000, 1000, 1500, 1500}, true, 2.0},
        {"step 2 skips frames", makeSound({0, 100, 200, 300, 400, 500, 600, 700}, 1, 88200), 1, 0, false,
         SoundCategory::sfx, 1, 1, false, {0, 0, 200, 200, 400, 400}, true, 6.0},
        {"same rate copies", makeSound({10, -10, 20, -20}, 2, 44100), 1, 0, false, SoundCategory::music, 1, 1, false,
         {10, -10, 20, -20}, true, 2.0},
        // Pan law: the centre is full on both sides.
        {"pan +1", makeSound({1000, 1000}, 1, 44100), 1, 1.0f, false, SoundCategory::sfx, 1, 1, false,
         {0, 1000, 0, 1000}, true, 2.0},
        {"pan -0.5", makeSound({1000, 1000}, 1, 44100), 1, -0.5f, false, SoundCategory::sfx, 1, 1, false,
         {1000, 500, 1000, 500}, true, 2.0},
        {"pan NaN is centred", makeSound({1000, 1000}, 1, 44100), 1, nan, false, SoundCategory::sfx, 1, 1, false,
         {1000, 1000, 1000, 1000}, true, 2.0},
        {"stereo pan +0.25", makeSound({800, 400}, 2, 44100), 1, 0.25f, false, SoundCategory::sfx, 1, 1, false,
         {600, 400}, true, 1.0},
        // End without loop: the last frame interpolates with itself, the rest is silent.
        {"end inside the block", makeSound({0, 1000, 2000}, 1, 22050), 1, 0, false, SoundCategory::sfx, 1, 1, false,
         {0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000, 0, 0, 0, 0}, false},
        // Loop wrap: the frame after the last leans towards sample 0, no gap.
        {"loop wraps to sample 0", makeSound({0, 1000, 2000}, 1, 22050), 1, 0, true, SoundCategory::sfx, 1, 1,
         false, {0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 1000, 1000, 0, 0, 500, 500}, true, 1.0},
        {"stereo loop wraps", makeSound({100, -100, 300, -300}, 2, 44100), 1, 0, true, SoundCategory::voice, 1, 1,
         false, {100, -100, 300, -300, 100, -100}, true, 1.0},
        // Category volume, master volume, gain and mute.
        {"gain, master and category multiply", makeSound({1000}, 1, 44100), 0.5f, 0, true, SoundCategory::music,
         0.5f, 0.5f, false, {125, 125}, true, 1.0},
        {"muted category is silent but keeps time", makeSound({1000, 2000, 3000, 4000}, 1, 44100), 1, 0, false,
         SoundCategory::voice, 1, 1, true, {0, 0, 0, 0, 0, 0}, true, 3.0},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer;
        mixer.masterVolume = c.master;
        mixer.categoryVolume[static_cast<int>(c.category)] = c.categoryVolume;
        mixer.categoryMuted[static_cast<int>(c.category)] = c.muted;
        Result<std::uint32_t> id = startSound(mixer, c.category, c.sound, c.gain, c.pan, c.loop);
        ASSERT_TRUE(id.ok());
        std::vector<float> out(c.expected.size(), 99.0f);
        mixAudio(mixer, out.data(), out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i], c.expected[i] * unit, 1e-6) << "sample " << i;
        }
        PlayingSound* playing = findPlayingSound(mixer, *id);
        EXPECT_EQ(playing != nullptr, c.stillPlaying);
        if (playing != nullptr) {
            EXPECT_DOUBLE_EQ(playing->position, c.endPosition);
        }
    }
}

TEST(Mixer, SumsBeyondFullScaleAreClamped) {
    Mixer mixer;
    Sound loud = makeSound({30000, -30000}, 2, 44100);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(startSound(mixer, SoundCategory::sfx, loud, 1, 0, true).ok());
    float out[4];
    mixAudio(mixer, out, 4);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_EQ(out[3], -1.0f);
}

TEST(Mixer, IdsRunAndVoiceLinesReplaceEachOther) {
    Mixer mixer;
    Sound s = makeSound({1, 2, 3}, 1, 44100);
    std::uint32_t music1 = *startSound(mixer, SoundCategory::music, s, 1, 0, true);
    std::uint32_t voice1 = *startSound(mixer, SoundCategory::voice, s, 1, 0, false);
    std::uint32_t music2 = *startSound(mixer, SoundCategory::music, s, 1, 0, true);
    std::uint32_t voice2 = *startSound(mixer, SoundCategory::voice, s, 1, 0, false);
    EXPECT_EQ(music1, 1u);
    EXPECT_EQ(voice1, 2u);
    EXPECT_EQ(music2, 3u);
    EXPECT_EQ(voice2, 4u);
    EXPECT_EQ(findPlayingSound(mixer, voice1), nullptr);
    EXPECT_NE(findPlayingSound(mixer, voice2), nullptr);
    EXPECT_NE(findPlayingSound(mixer, music1), nullptr);
    EXPECT_NE(findPlayingSound(mixer, music2), nullptr);
    EXPECT_EQ(countPlaying(mixer, SoundCategory::music), 2u);

    stopSound(mixer, music1);
    stopSound(mixer, music1);  // gone already: ignored
    EXPECT_EQ(mixer.playing.size(), 2u);
    stopCategory(mixer, SoundCategory::music);
    ASSERT_EQ(mixer.playing.size(), 1u);
    EXPECT_EQ(mixer.playing[0].id, voice2);
}

TEST(Mixer, SoundsEndingInOnePassAreAllMixedAndRemoved) {
    // Removal moves the last entry into the freed place; that entry must still
    // be mixed in the same pass.
    Mixer mixer;
    Sound shortOne = makeSound({1000}, 1, 44100);
    Sound longOne = makeSound({100, 100, 100, 100}, 1, 44100);
    Sound empty = makeSound({}, 1, 44100);
    ASSERT_TRUE(startSound(mixer, SoundCategory::sfx, shortOne, 1, 0, false).ok());
    ASSERT_TRUE(startSound(mixer, SoundCategory::sfx, empty, 1, 0, true).ok());
    ASSERT_TRUE(startSound(mixer, SoundCategory::sfx, shortOne, 1, 0, false).ok());
    std::uint32_t last = *startSound(mixer, SoundCategory::sfx, longOne, 1, 0, false);
    float out[6];
    mixAudio(mixer, out, 6);
    EXPECT_NEAR(out[0], 2100 * unit, 1e-6);
    EXPECT_NEAR(out[2], 100 * unit, 1e-6);
    EXPECT_NEAR(out[4], 100 * unit, 1e-6);
    ASSERT_EQ(mixer.playing.size(), 1u);
    EXPECT_EQ(mixer.playing[0].id, last);
    EXPECT_DOUBLE_EQ(mixer.playing[0].position, 3.0);
}

TEST(Mixer, BlocksJoinWithoutAGap) {
    // Mixing in two blocks gives the same samples as one block.
    Sound s = makeSound({0, 300, -700, 1200, 50, -4000, 9000}, 1, 32000);
    Mixer one;
    Mixer two;
    ASSERT_TRUE(startSound(one, SoundCategory::sfx, s, 0.8f, 0.3f, true).ok());
    ASSERT_TRUE(startSound(two, SoundCategory::sfx, s, 0.8f, 0.3f, true).ok());
    std::vector<float> whole(2 * 37);
    mixAudio(one, whole.data(), whole.size());
    std::vector<float> parts(2 * 37);
    mixAudio(two, parts.data(), 2 * 11);
    mixAudio(two, parts.data() + 2 * 11, 2 * 26);
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_FLOAT_EQ(whole[i], parts[i]) << i;
}

}  // namespace
}  // namespace halvren::data
