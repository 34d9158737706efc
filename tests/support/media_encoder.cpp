/*
 * Builds ffmpeg command lines for synthetic tones and test patterns, and reads raw decoded output
 * back into memory. The encoders create the target folder and then pass one argument list to
 * runFfmpeg, which records a test failure when the tool exits non-zero. The raw readers write into
 * a TempDir of their own and load the file before that object goes out of scope. Both tone
 * functions share toneSource, so an encoded file and its reference samples come from the same
 * signal.
 */
#include "support/media_encoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/fs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren::testing {
namespace {

const char* const ffmpegTool = "/usr/bin/ffmpeg";

std::string toneSource(const ToneSpec& spec) {
    return "sine=frequency=" + std::to_string(spec.frequency) + ":sample_rate=" + std::to_string(spec.sampleRate) +
           ":duration=" + std::to_string(spec.seconds);
}

void makeParent(const std::string& path) {
    auto slash = path.rfind('/');
    // A bare file name, or a file directly under the root, has no folder to make. The result is
    // dropped because a folder that is still absent makes ffmpeg fail on its output.
    if (slash != std::string::npos && slash > 0) (void)fs::createFolders(path.substr(0, slash));
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool runFfmpeg(const std::vector<std::string>& args) {
    // These go ahead of the caller's arguments, whose last item is the output path. Without
    // -nostdin ffmpeg could read the test run's input, and without -y it would not replace an
    // existing file.
    std::vector<std::string> all = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    ProgramRun run = runProgram(ffmpegTool, all, ProgramOptions{{}, "", 120});
    if (run.exitCode != 0) {
        ADD_FAILURE() << "ffmpeg failed (" << run.exitCode << "): " << run.stderrText;
        return false;
    }
    return true;
}

bool encodeTone(const std::string& path, const ToneSpec& spec) {
    makeParent(path);
    return runFfmpeg({"-f", "lavfi", "-i", toneSource(spec), "-ac", std::to_string(spec.channels), "-c:a", spec.codec,
                      path});
}

std::vector<std::int16_t> rawToneSamples(const ToneSpec& spec) {
    TempDir dir;
    std::string out = dir.file("tone.raw");
    // The s16le format has no header, so the file holds nothing but samples.
    if (!runFfmpeg({"-f", "lavfi", "-i", toneSource(spec), "-ac", std::to_string(spec.channels), "-f", "s16le", "-c:a",
                    "pcm_s16le", out})) {
        return {};
    }
    std::string bytes = readAll(out);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Low byte first: 0x34 0x12 becomes 0x1234. The unsigned casts keep a byte of 0x80 or more
        // from being sign-extended over the other half.
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

bool encodeVideo(const std::string& path, const VideoSpec& spec) {
    makeParent(path);
    std::vector<std::string> args = {
        "-f", "lavfi", "-i",
        "testsrc=size=" + std::to_string(spec.width) + "x" + std::to_string(spec.height) +
            ":rate=" + std::to_string(spec.fps) + ":duration=" + std::to_string(spec.seconds)};
    // The second input has to come before the codec options, since ffmpeg applies options to the
    // next file named and these belong to the output.
    if (spec.withSound) {
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=330:sample_rate=" + std::to_string(spec.soundRate) +
                                     ":duration=" + std::to_string(spec.seconds)});
    }
    args.insert(args.end(), {"-c:v", spec.videoCodec, "-q:v", "3", "-pix_fmt",
                             spec.videoCodec == "mjpeg" ? "yuvj420p" : "yuv420p"});
    if (spec.withSound) {
        args.insert(args.end(), {"-c:a", spec.audioCodec, "-ac", std::to_string(spec.audioChannels)});
    }
    args.push_back(path);
    return runFfmpeg(args);
}

std::vector<std::uint8_t> rawVideoFrames(const std::string& path) {
    TempDir dir;
    std::string out = dir.file("frames.raw");
    // Passthrough stops ffmpeg from repeating or dropping pictures to hold a steady rate, which
    // would change the number of frames returned.
    if (!runFfmpeg({"-i", path, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgba", out})) return {};
    std::string bytes = readAll(out);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace halvren::testing
