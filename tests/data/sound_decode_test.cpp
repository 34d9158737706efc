/*
 * Encodes short tones to files, reads them back as bytes and checks what decodeSoundData makes of
 * them. Lossless 16-bit WAV is compared sample by sample, while 8-bit WAV and MP3 are checked by
 * sample count and loudness. Broken input has to come back as one expected error, and cut files
 * may either decode or fail, as long as the result is consistent. Each test works in its own
 * temporary folder, so no encoded files are shared between tests.
 */
#include "data/sound/sound_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/media_encoder.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::ToneSpec;

// Binary mode keeps line-ending bytes in the audio unchanged. A file that can't be opened gives an
// empty string, so it shows up later as a decoding failure.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tells real audio from silence or faint noise: one sample beyond 1000, about 3% of full scale, is
// enough. The sample widens to int before std::abs, so -32768 has a valid absolute value.
bool hasSignal(const Sound& sound) {
    for (std::int16_t s : sound.samples) {
        if (std::abs(s) > 1000) return true;
    }
    return false;
}

TEST(SoundDecode, WavSamplesMatchTheEncoderSource) {
    struct Case {
        ToneSpec spec;
    };
    const Case cases[] = {
        {{22050, 1, 0.25, 440, "pcm_s16le"}},
        {{44100, 2, 0.2, 660, "pcm_s16le"}},
        {{11025, 1, 0.3, 220, "pcm_s16le"}},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.spec.sampleRate) + " Hz, " + std::to_string(c.spec.channels) + " ch");
        // The same name is used on each pass, so the file always holds the current case's tone by
        // the time it is read.
        std::string path = dir.file("tone.wav");
        ASSERT_TRUE(testing::encodeTone(path, c.spec));
        Result<Sound> sound = decodeSoundData(readBytes(path));
        // Ends the test on failure, because the lines below reach into the decoded value.
        ASSERT_TRUE(sound.ok()) << errorName(sound.error());
        EXPECT_EQ(sound->channels, c.spec.channels);
        EXPECT_EQ(sound->sampleRate, c.spec.sampleRate);
        // Whole vectors are compared, so a missing, extra or altered sample fails. This works only
        // because pcm_s16le stores the samples without loss.
        EXPECT_EQ(sound->samples, testing::rawToneSamples(c.spec));
    }
}

TEST(SoundDecode, EightBitWavBecomesSixteenBit) {
    testing::TempDir dir;
    ToneSpec spec{22050, 1, 0.2, 440, "pcm_u8"};
    ASSERT_TRUE(testing::encodeTone(dir.file("u8.wav"), spec));
    Result<Sound> sound = decodeSoundData(readBytes(dir.file("u8.wav")));
    ASSERT_TRUE(sound.ok());
    // 22050 Hz × 0.2 s = 4410 frames, and with one channel that is also the number of samples.
    EXPECT_EQ(sound->sampleCount(), 4410u);
    EXPECT_TRUE(hasSignal(*sound));
}

TEST(SoundDecode, Mp3DecodesToItsRateAndChannels) {
    struct Case {
        ToneSpec spec;
    };
    const Case cases[] = {
        {{44100, 2, 0.5, 440, "libmp3lame"}},
        {{22050, 1, 0.5, 330, "libmp3lame"}},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.spec.sampleRate) + " Hz, " + std::to_string(c.spec.channels) + " ch");
        ASSERT_TRUE(testing::encodeTone(dir.file("tone.mp3"), c.spec));
        Result<Sound> sound = decodeSoundData(readBytes(dir.file("tone.mp3")));
        ASSERT_TRUE(sound.ok()) << errorName(sound.error());
        EXPECT_EQ(sound->channels, c.spec.channels);
        EXPECT_EQ(sound->sampleRate, c.spec.sampleRate);
        // The encoder pads the start and the last frame: about the tone's length.
        const double frames = static_cast<double>(sound->sampleCount() / sound->channels);
        const double expected = c.spec.seconds * c.spec.sampleRate;
        EXPECT_GE(frames, expected);
        // For the first case 0.5 × 44100 = 22050 frames are expected, and at most 22050 + 2304 +
        // 1105 = 25459 are accepted.
        EXPECT_LE(frames, expected + 2 * 1152 + 1105);
        EXPECT_TRUE(hasSignal(*sound));
    }
}

TEST(SoundDecode, BrokenDataIsANamedError) {
    testing::TempDir dir;
    // This file is complete, so its channel count is the only reason to refuse it and the error
    // can be told from BadAudio.
    ASSERT_TRUE(testing::encodeTone(dir.file("six.wav"), ToneSpec{44100, 6, 0.1, 440, "pcm_s16le"}));
    std::string wav6 = readBytes(dir.file("six.wav"));
    ASSERT_TRUE(testing::encodeTone(dir.file("ok.wav"), ToneSpec{}));
    // In the usual RIFF layout 20 bytes reach just past the size of the "fmt " chunk, so none of
    // the fields it announces are there.
    std::string header = readBytes(dir.file("ok.wav")).substr(0, 20);
    // A PCM header whose data chunk claims nearly 4 GiB over 100 bytes: it
    // fails without allocating for the claim.
    auto le32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    // The format fields agree with each other (PCM, mono, 22050 Hz, 2 bytes a frame, 44100 bytes a
    // second), so only the sizes are wrong. The explicit lengths keep the zero bytes, at which a
    // plain literal would end.
    std::string hugeClaim = "RIFF" + le32(0xFFFFFFF0u) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) +
                            le32(22050) + le32(44100) + std::string("\x02\x00\x10\x00", 4) + "data" +
                            le32(0xFFFFFF00u) + std::string(100, '\x10');
    // Broken "fmt " sizes: near 4 GiB, which the decoder turned into a seek
    // back to the same header (a fuzz finding that hung), and fewer bytes
    // than the fields it reads.
    auto fmtChunk = [&](std::uint32_t size) {
        return "RIFF" + le32(0x186) + "WAVEfmt " + le32(size) + std::string("\x7f\x10\x01\x3e\x00\x02", 6) +
               std::string(27, '\0') + std::string("\x10\x00LIRIFST", 9);
    };

    struct Case {
        const char* name;
        std::string bytes;
        Error error;
    };
    const Case cases[] = {
        {"empty", "", Error::BadAudio},
        {"three bytes", "RIF", Error::BadAudio},
        {"RIFF without a body", "RIFF", Error::BadAudio},
        {"cut WAV header", header, Error::BadAudio},
        {"text, not MP3", std::string(400, 'x'), Error::BadAudio},
        {"six channels", wav6, Error::UnsupportedChannels},
        {"data claims 4 GiB", hugeClaim, Error::BadAudio},
        {"fmt claims 4 GiB", fmtChunk(0xFFFFFFF8u), Error::BadAudio},
        {"fmt shorter than its fields", fmtChunk(17), Error::BadAudio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<Sound> sound = decodeSoundData(c.bytes);
        ASSERT_FALSE(sound.ok());
        EXPECT_EQ(sound.error(), c.error);
    }
}

// Passing does not require that a cut file decodes or that it fails; both are accepted. A success
// must still have one or two channels and whole frames, and a failure must be BadAudio.
TEST(SoundDecode, TruncatedFilesNeverReadPastTheirEnd) {
    testing::TempDir dir;
    ASSERT_TRUE(testing::encodeTone(dir.file("t.wav"), ToneSpec{22050, 2, 0.2, 440, "pcm_s16le"}));
    ASSERT_TRUE(testing::encodeTone(dir.file("t.mp3"), ToneSpec{22050, 2, 0.2, 440, "libmp3lame"}));
    for (const char* name : {"t.wav", "t.mp3"}) {
        std::string bytes = readBytes(dir.file(name));
        // The cuts fall in the middle of the audio, one byte before the end, which splits the last
        // 16-bit WAV sample, and at 50 bytes. The encoded files have to be longer than 50 bytes,
        // since the copy below takes `cut` bytes without checking.
        for (std::size_t cut : {bytes.size() / 2, bytes.size() - 1, std::size_t{50}}) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            // A copy of exactly `cut` bytes, so a sanitizer sees any read beyond it.
            std::string part(bytes.data(), cut);
            Result<Sound> sound = decodeSoundData(part);
            if (sound.ok()) {
                EXPECT_TRUE(sound->channels == 1 || sound->channels == 2);
                EXPECT_EQ(sound->sampleCount() % sound->channels, 0u);
            } else {
                EXPECT_EQ(sound.error(), Error::BadAudio);
            }
        }
    }
}

}  // namespace
}  // namespace halvren::data
