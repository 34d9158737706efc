#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Test media made by the ffmpeg tool, never by hand: tones as WAV or MP3 and
// small AVI videos with sound, written into a test's temporary folder.
namespace halvren::testing {

// Runs the ffmpeg tool with the arguments (quiet, overwriting); false on failure,
// with its error text added to the test's failure.
bool runFfmpeg(const std::vector<std::string>& args);

struct ToneSpec {
    std::uint32_t sampleRate = 44100;
    std::uint32_t channels = 1;
    double seconds = 0.25;
    std::uint32_t frequency = 440;
    std::string codec = "pcm_s16le";  // pcm_u8, libmp3lame, ...
};
// A sine tone; the container follows the file's extension.
bool encodeTone(const std::string& path, const ToneSpec& spec);

// The tone's samples as the ffmpeg tool decodes the source itself
// (signed 16-bit, interleaved), for comparing with our decoders.
std::vector<std::int16_t> rawToneSamples(const ToneSpec& spec);

struct VideoSpec {
    std::uint32_t width = 160;
    std::uint32_t height = 120;
    std::uint32_t fps = 15;
    double seconds = 1.0;
    bool withSound = true;
    std::uint32_t soundRate = 22050;
    std::string videoCodec = "mpeg4";
    std::string audioCodec = "pcm_s16le";
    std::uint32_t audioChannels = 1;
};
// A test-pattern video (moving picture) with an optional tone track.
bool encodeVideo(const std::string& path, const VideoSpec& spec);

// Every picture of a video as the ffmpeg tool decodes it, RGBA, one after the other.
std::vector<std::uint8_t> rawVideoFrames(const std::string& path);

}  // namespace halvren::testing
