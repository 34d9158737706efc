/*
 * Makes the sample game's sounds and video by running ffmpeg on its built-in signal generators, so
 * no input files are needed. Each item is encoded into a temporary folder and read back into
 * memory; sounds are returned as archive entries and the video is written to the game folder. A
 * missing tool or a failed step yields an empty or false result, never part of the media.
 */
#include "support/sample_media.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "base/fs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren::testing {
namespace {

// An absolute path, because runProgram uses execv, which does not search PATH.
const char* const ffmpegTool = "/usr/bin/ffmpeg";

// Runs the tool with fixed arguments (no shell) into `output`.
bool encode(const std::vector<std::string>& args, const std::string& output) {
    // -nostdin and -y keep the tool from waiting for an answer, and the output path goes last
    // because ffmpeg applies the options before it to that file.
    std::vector<std::string> all = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(output);
    ProgramRun run = runProgram(ffmpegTool, all, ProgramOptions{{}, "", 120});
    // A timeout (-1) or a tool that could not be started (127) counts as failure too.
    return run.exitCode == 0;
}

std::optional<std::string> encodeTone(const TempDir& dir, const char* file, const char* tone, const char* codec,
                                      const char* channels) {
    const std::string path = dir.file(file);
    if (!encode({"-f", "lavfi", "-i", tone, "-ac", channels, "-c:a", codec}, path)) return std::nullopt;
    Result<std::string> bytes = fs::readFile(path);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace

bool sampleMediaToolPresent() { return ::access(ffmpegTool, X_OK) == 0; }

std::vector<SampleArchiveEntry> sampleSoundEntries() {
    if (!sampleMediaToolPresent()) return {};
    TempDir dir;
    auto menu1 = encodeTone(dir, "menu1.wav", "sine=frequency=880:sample_rate=22050:duration=0.08", "pcm_s16le", "1");
    auto click = encodeTone(dir, "click.wav", "sine=frequency=1320:sample_rate=22050:duration=0.05", "pcm_s16le", "1");
    auto menu = encodeTone(dir, "menu.mp3", "sine=frequency=220:sample_rate=44100:duration=2", "libmp3lame", "2");
    // One failed tone drops all three, so callers see the full set or none.
    if (!menu1 || !click || !menu) return {};
    return {
        {"common/sound.dat", "menu1.wav", std::move(*menu1)},
        {"common/sound.dat", "click.wav", std::move(*click)},
        {"common/voice.dat", "menu.mp3", std::move(*menu)},
    };
}

bool writeSampleVideo(const std::string& folder) {
    if (!sampleMediaToolPresent()) return false;
    TempDir dir;
    // Encoding happens outside the game folder, so a failed run leaves no broken file there. The
    // name's .avi ending also selects the container.
    const std::string made = dir.file(kSampleVideo);
    // The picture size here has to agree with kSampleVideoWidth and kSampleVideoHeight.
    if (!encode({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=15:duration=2", "-f", "lavfi", "-i",
                 "sine=frequency=330:sample_rate=22050:duration=2", "-c:v", "mpeg4", "-q:v", "3", "-pix_fmt",
                 "yuv420p", "-c:a", "pcm_s16le", "-ac", "1"},
                made)) {
        return false;
    }
    Result<std::string> bytes = fs::readFile(made);
    if (!bytes) return false;
    const std::string avi = folder + "/avi";
    if (!fs::createFolders(avi)) return false;
    return fs::writeFileAtomic(avi + "/" + kSampleVideo, *bytes).ok();
}

}  // namespace halvren::testing
