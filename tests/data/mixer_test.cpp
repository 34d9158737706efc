/*
 * Tests the mixer, which adds all playing sounds into one block of interleaved stereo floats.
 * Starting a sound yields an id and an entry that keeps its position in source frames; each mixing
 * pass advances the entries and removes those that have ended. Small tables check the rules by
 * hand-worked numbers. A plain reference version, run beside the mixer on the same sounds, then
 * checks that output bits, positions and the order of entries agree over several blocks.
 */
#include "data/sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace halvren::data {
namespace {

// Scales a 16-bit sample to float, so -32768 becomes -1.
constexpr float unit = 1.0f / 32768.0f;

Sound makeSound(std::vector<std::int16_t> samples, std::uint32_t channels, std::uint32_t rate) {
    return Sound{std::move(samples), channels, rate};
}

// One sound, the volumes it plays under and the result of one pass. The length of expected also
// sets the block size, two samples per output frame.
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
    // Position in source frames after the pass, not in output frames.
    double endPosition = 0.0;  // checked while still playing
};

TEST(Mixer, TableOfCases) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In "end inside the block" the step is 0.5 and the sound has 3 frames. Positions 0 to 2.5
    // give six output frames, the last two both 2000, and at 3.0 the sound ends with two silent
    // frames left. With a loop, position 2.5 lies halfway between 2000 and sample 0, giving 1000,
    // and 3.0 wraps to 0. Volumes multiply: 1000 * 0.5 * 0.5 * 0.5 = 125. A pan of +0.25 leaves
    // the right side full and scales the left by 0.75.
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
        // Filled with a value no case expects, so the mixer must overwrite the block, silent parts
        // included, rather than add to it.
        std::vector<float> out(c.expected.size(), 99.0f);
        mixAudio(mixer, out.data(), out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i], c.expected[i] * unit, 1e-6) << "sample " << i;
        }
        // An ended sound is removed during the pass, so its id no longer finds anything.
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
    // Three copies add up to about 2.75 times full scale on each side, which must come out as
    // exactly 1 and -1.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(startSound(mixer, SoundCategory::sfx, loud, 1, 0, true).ok());
    float out[4];
    mixAudio(mixer, out, 4);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_EQ(out[3], -1.0f);
}

// Ids count up from 1 across categories and are not reused when a voice line is replaced. Starting
// a voice stops the one before it, while music tracks may overlap.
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
    // Only the second music track was left in this category, so the voice line is all that
    // remains.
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
    // A sound without frames is removed in the first pass even though it is set to loop.
    Sound empty = makeSound({}, 1, 44100);
    // Removing the first entry moves the long sound into place 0. It is mixed there, then the
    // empty one goes and the second short one moves up to be mixed. The first frame therefore
    // holds 1000 + 1000 + 100 = 2100.
    ASSERT_TRUE(startSound(mixer, SoundCategory::sfx, shortOne, 1, 0, false).ok());
    ASSERT_TRUE(startSound(mixer, SoundCategory::sfx, empty, 1, 0, true).ok());
    ASSERT_TRUE(startSound(mixer, SoundCategory::sfx, shortOne, 1, 0, false).ok());
    std::uint32_t last = *startSound(mixer, SoundCategory::sfx, longOne, 1, 0, false);
    float out[6];
    // Six samples are three frames, so the long sound stops at 3.0 of its 4 frames and stays in
    // the list.
    mixAudio(mixer, out, 6);
    EXPECT_NEAR(out[0], 2100 * unit, 1e-6);
    EXPECT_NEAR(out[2], 100 * unit, 1e-6);
    EXPECT_NEAR(out[4], 100 * unit, 1e-6);
    ASSERT_EQ(mixer.playing.size(), 1u);
    EXPECT_EQ(mixer.playing[0].id, last);
    EXPECT_DOUBLE_EQ(mixer.playing[0].position, 3.0);
}

// The mixing rule frame by frame, as plainly as it reads, for comparing the
// mixer's bits against.
void referenceMix(Mixer& mixer, float* out, std::size_t sampleCount) {
    std::fill(out, out + sampleCount, 0.0f);
    const std::size_t frames = sampleCount / 2;
    // The index does not advance here, because a removal puts a different entry at the same index
    // and that one is still to be mixed.
    for (std::size_t i = 0; i < mixer.playing.size();) {
        PlayingSound& p = mixer.playing[i];
        const auto c = static_cast<std::size_t>(p.category);
        // Muting sets the volume to 0 instead of skipping the sound, so its position keeps moving
        // and it resumes at the right place when unmuted.
        const float g = mixer.categoryMuted[c] ? 0.0f : mixer.masterVolume * mixer.categoryVolume[c];
        const Sound& sound = *p.sound;
        // Length in frames; a sound with no channels counts as empty, which also avoids a division
        // by zero.
        const std::uint64_t n = sound.channels == 0 ? 0 : sound.sampleCount() / sound.channels;
        // Takes constant time but does not keep the order of entries. Afterwards p no longer
        // refers to the removed sound, so nothing may use it.
        const auto remove = [&] {
            mixer.playing[i] = mixer.playing.back();
            mixer.playing.pop_back();
        };
        // Must come before the frame loop, where wrapping would take a remainder by a length of 0.
        if (n == 0) {
            remove();
            continue;
        }
        // The factors are multiplied in this order because float rounding depends on it, and the
        // results are compared bit by bit.
        const float a = g * p.gain * (1.0f / 32768.0f);
        const double step = static_cast<double>(sound.sampleRate) / static_cast<double>(mixer.outputRate);
        // Only the side facing away from the pan gets quieter. A pan of -0.5 gives min(1, 1.5) = 1
        // on the left and 0.5 on the right, and a NaN pan leaves both full.
        const float left = a * (std::isnan(1.0f - p.pan) ? 1.0f : std::min(1.0f, 1.0f - p.pan));
        const float right = a * (std::isnan(1.0f + p.pan) ? 1.0f : std::min(1.0f, 1.0f + p.pan));
        const double length = static_cast<double>(n);
        bool ended = false;
        for (std::size_t f = 0; f < frames; ++f) {
            // Tested before a frame is read, not after the step. A sound that reaches its end
            // exactly with the block therefore stays in the list until the next pass.
            if (!(p.position < length) || p.position < 0) {
                if (!p.loop) {
                    ended = true;
                    break;
                }
                // The remainder keeps the sign, so -7.25 in a sound of 300 frames stays -7.25 and
                // then becomes 292.75. The second remainder covers a tiny negative position whose
                // sum rounds up to the full length.
                p.position = std::fmod(p.position, length);
                if (p.position < 0) p.position = std::fmod(p.position + length, length);
            }
            const auto i0 = static_cast<std::uint64_t>(p.position);
            const float frac = static_cast<float>(p.position - static_cast<double>(i0));
            std::uint64_t i1 = i0 + 1;
            // The last frame has no successor: a loop blends it towards frame 0, otherwise it
            // blends with itself and keeps its value.
            if (i1 >= n) i1 = p.loop ? 0 : i0;
            const std::uint64_t ch = sound.channels == 1 ? 1 : 2;
            const float l0 = sound.samples[ch * i0], l1 = sound.samples[ch * i1];
            // With one channel ch - 1 is 0, so the right side reads the same sample as the left.
            const float r0 = sound.samples[ch * i0 + ch - 1], r1 = sound.samples[ch * i1 + ch - 1];
            if (ch == 1) {
                const float v = l0 + (l1 - l0) * frac;
                out[2 * f] += v * left;
                out[2 * f + 1] += v * right;
            } else {
                out[2 * f] += (l0 + (l1 - l0) * frac) * left;
                out[2 * f + 1] += (r0 + (r1 - r0) * frac) * right;
            }
            // The step is added once per output frame. Computing start + f * step instead would
            // round differently for rates such as 48000, whose step is not exact in binary.
            p.position += step;
        }
        if (ended) {
            remove();
        } else {
            ++i;
        }
    }
    // Clamped only after every sound has been added, so loud sounds of opposite sign can still
    // cancel out.
    for (std::size_t k = 0; k < sampleCount; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

// Fills the whole 16-bit range from a fixed seed, so a failure repeats with the same samples.
Sound noise(std::size_t frames, std::uint32_t channels, std::uint32_t rate, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::int16_t> samples(frames * channels);
    for (std::int16_t& v : samples) v = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
    return makeSound(std::move(samples), channels, rate);
}

// Every output bit and every position match the frame-by-frame rule, block
// after block: the rates whose steps are exact in binary and those whose are
// not, sounds that end or wrap inside a block, odd block sizes, and positions
// set from outside.
TEST(Mixer, MixesBitForBitLikeTheFrameByFrameRule) {
    // Six rates, two channel counts and four lengths make 48 sounds. Lengths of 1 and 2 frames
    // wrap many times within one block, while 5000 frames can span several blocks.
    std::vector<Sound> sounds;
    for (std::uint32_t rate : {11025u, 22050u, 44100u, 48000u, 8000u, 32000u}) {
        for (std::uint32_t channels : {1u, 2u}) {
            for (std::size_t frames : {std::size_t{1}, std::size_t{2}, std::size_t{300}, std::size_t{5000}}) {
                sounds.push_back(noise(frames, channels, rate, static_cast<unsigned>(sounds.size())));
            }
        }
    }
    // startPosition is written into each entry after it starts, in source frames; it may be
    // negative or past the end.
    struct Setup {
        const char* name;
        bool loop;
        double startPosition;
    };
    for (const Setup& setup : {Setup{"looping", true, 0.0}, Setup{"once", false, 0.0},
                               Setup{"looping from an inexact position", true, 0.1},
                               Setup{"once from between two frames", false, 2.75},
                               Setup{"looping from before the start", true, -7.25},
                               Setup{"once from past the end", false, 1e9}}) {
        Mixer ours;
        Mixer reference;
        // Both mixers get identical sounds in identical order, so their ids and list places can be
        // compared directly.
        for (Mixer* m : {&ours, &reference}) {
            m->categoryVolume[static_cast<std::size_t>(SoundCategory::music)] = 0.7f;
            m->categoryMuted[static_cast<std::size_t>(SoundCategory::voice)] = true;
            for (std::size_t k = 0; k < sounds.size(); ++k) {
                // Pans run from -1 to 2/3 in steps of a third, and every seventh sound gets NaN.
                const float pan = k % 7 == 6 ? std::numeric_limits<float>::quiet_NaN()
                                             : static_cast<float>(static_cast<int>(k % 7) - 3) / 3.0f;
                const auto category = static_cast<SoundCategory>(k % 3);
                // The low gain keeps even 48 full-scale sounds at 48 * 0.02 = 0.96, so clamping
                // cannot hide a difference.
                ASSERT_TRUE(startSound(*m, category, sounds[k], 0.02f, pan, setup.loop).ok());
                // The new sound is the last entry, so its position has to be set before another
                // one starts.
                m->playing.back().position = setup.startPosition;
            }
        }
        std::vector<float> a, b;
        // The blocks run one after another on the same mixers, so an error in a position carries
        // into the later ones.
        for (std::size_t block : {std::size_t{1024}, std::size_t{37}, std::size_t{1470}, std::size_t{1}, std::size_t{4096}}) {
            a.assign(2 * block, 0.0f);
            b.assign(2 * block, 0.0f);
            mixAudio(ours, a.data(), a.size());
            referenceMix(reference, b.data(), b.size());
            // Comparing bytes is stricter than ==, which would treat 0 and -0 as equal.
            ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << setup.name << ", block " << block;
            // Checked before the loop below indexes both lists. Matching ids at each index also
            // require the same order after removals.
            ASSERT_EQ(ours.playing.size(), reference.playing.size()) << setup.name;
            for (std::size_t k = 0; k < ours.playing.size(); ++k) {
                EXPECT_EQ(ours.playing[k].id, reference.playing[k].id);
                EXPECT_EQ(std::memcmp(&ours.playing[k].position, &reference.playing[k].position, sizeof(double)), 0)
                    << setup.name << ", sound " << ours.playing[k].id;
            }
        }
    }
}

TEST(Mixer, BlocksJoinWithoutAGap) {
    // Mixing in two blocks gives the same samples as one block.
    Sound s = makeSound({0, 300, -700, 1200, 50, -4000, 9000}, 1, 32000);
    Mixer one;
    Mixer two;
    ASSERT_TRUE(startSound(one, SoundCategory::sfx, s, 0.8f, 0.3f, true).ok());
    ASSERT_TRUE(startSound(two, SoundCategory::sfx, s, 0.8f, 0.3f, true).ok());
    // 37 output frames at a step of 32000 / 44100, about 0.726, cover nearly 27 source frames, so
    // the 7-frame loop wraps three times.
    std::vector<float> whole(2 * 37);
    mixAudio(one, whole.data(), whole.size());
    std::vector<float> parts(2 * 37);
    mixAudio(two, parts.data(), 2 * 11);
    // Offsets and sizes count samples, two per frame. The split after 11 frames falls between two
    // source frames, so the fraction of the position must survive from one call to the next.
    mixAudio(two, parts.data() + 2 * 11, 2 * 26);
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_FLOAT_EQ(whole[i], parts[i]) << i;
}

}  // namespace
}  // namespace halvren::data
