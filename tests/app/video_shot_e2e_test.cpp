// `--video NAME --time MS --shot` end to end: the picture of the shot against
// the frame the ffmpeg tool decodes from the same file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>

#include "support/game_folder.h"
#include "support/hvp_writer.h"
#include "support/isolated_run.h"
#include "support/media_encoder.h"
#include "support/png_reference.h"
#include "support/sample_media.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// Must agree with the size in SetUp's ffmpeg arguments, since compare() and the frame buffer check
// compute offsets from it.
constexpr int videoWidth = 160;
constexpr int videoHeight = 120;

// Gives each test its own game folder with a generated avi/Intro.AVI, and runs the real program on
// it with the temporary folder as working folder, which is where the shots are written.
class VideoShotEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        testing::writeVardunFolder(dir.file("game"));
        options.workingFolder = dir.path();
        // Smooth gradients whose blue steps by 16 each picture, so that
        // neighbouring pictures are told apart and scaling adds little error;
        // two seconds of a 22,050 Hz tone beside them.
        dir.write("game/avi/keep", "");
        // 15 pictures a second for 2 s give 30 pictures. The cr plane is 80 + (8N mod 96), so it
        // repeats after 12 pictures: picture 15 has 104, its neighbours 96 and 112. The file
        // name's mixed case makes the later request for intro.avi depend on a lookup that ignores
        // case.
        ASSERT_TRUE(testing::runFfmpeg(
            {"-f", "lavfi", "-i",
             "nullsrc=size=160x120:rate=15:duration=2,format=yuv444p,"
             "geq=lum='0.3*X+0.5*Y':cb='128+0.2*(X-80)':cr='128+mod(N*8\\,96)-48'",
             "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=22050:duration=2", "-c:v", "mpeg4", "-q:v", "1",
             "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-ac", "1", dir.file("game/avi/Intro.AVI")}));
    }
    // Takes the arguments by value because the game folder is put in front of them.
    testing::ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), dir.file("game"));
        return testing::runHalvren(args, options);
    }

    testing::TempDir dir;
    testing::IsolatedRun isolated;
    // An alias into isolated, so what a test or SetUp changes here applies to the runs it starts.
    testing::ProgramOptions& options = isolated.options;
};

struct Rgb {
    int r, g, b;
};
// The bytes go through unsigned char because plain char may be signed, which would turn 200 into
// -56. Alpha is left out.
Rgb pixelOf(const std::string& rgba, int width, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {static_cast<unsigned char>(rgba[at]), static_cast<unsigned char>(rgba[at + 1]),
            static_cast<unsigned char>(rgba[at + 2])};
}
// Sum over the three channels, so it ranges from 0 to 765; the limits used in the tests are on
// this scale, not per channel.
int difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The mean difference of the shot's line-doubled picture at (0, 60) from one
// reference picture, and its largest difference.
struct Match {
    double mean = 0;
    int worst = 0;
};
// The picture index must be below the number of decoded frames, otherwise the iterators run past
// the end of the buffer.
Match compare(const std::string& shot, const std::vector<std::uint8_t>& frames, std::size_t picture) {
    const std::size_t size = static_cast<std::size_t>(videoWidth) * videoHeight * 4;
    const std::string reference(frames.begin() + static_cast<std::ptrdiff_t>(picture * size),
                                frames.begin() + static_cast<std::ptrdiff_t>((picture + 1) * size));
    Match match;
    long total = 0;
    for (int y = 0; y < 2 * videoHeight; ++y) {
        for (int x = 0; x < videoWidth; ++x) {
            // Each reference row is compared with two shot rows: shot rows 60 and 61 both belong
            // to row 0, and rows 298 and 299 to row 119.
            const int d = difference(pixelOf(shot, 640, x, 60 + y), pixelOf(reference, videoWidth, x, y / 2));
            total += d;
            match.worst = std::max(match.worst, d);
        }
    }
    match.mean = static_cast<double>(total) / (2.0 * videoWidth * videoHeight);
    return match;
}

TEST_F(VideoShotEndToEnd, ShotShowsThePictureDueAtTheTime) {
    const std::vector<std::uint8_t> frames = testing::rawVideoFrames(dir.file("game/avi/Intro.AVI"));
    // 30 pictures of 4 bytes a pixel. This also guarantees that picture + 1 exists for the latest
    // case, 28.
    ASSERT_EQ(frames.size(), 30u * videoWidth * videoHeight * 4);

    struct Case {
        const char* time;
        std::size_t picture;  // due at that time: the last one whose time has come
        const char* frameCount;
    };
    // The index is the time times 15, rounded down: 1033 ms gives 15.495 and so picture 15, 1900
    // ms gives 28.5 and so 28. The program reports a count, which is one more than the index.
    const Case cases[] = {{"0", 0, "1"}, {"1033", 15, "16"}, {"1900", 28, "29"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        testing::ProgramRun result = run({"--video", "intro.avi", "--time", c.time, "--shot", "out.png"});
        ASSERT_EQ(result.exitCode, 0) << result.stderrText;

        const std::regex info(std::string("info: video intro\\.avi: 160x120, frame ") + c.frameCount +
                              ", audio ([0-9]+) samples\n");
        std::smatch found;
        // The match results point into stderrText, so that string has to stay alive and unchanged
        // while found is read.
        ASSERT_TRUE(std::regex_search(result.stderrText, found, info)) << result.stderrText;
        // Two seconds of stereo at 44,100 Hz, give or take the resampler's delay.
        const double samples = std::stod(found[1].str());
        EXPECT_NEAR(samples, 176400.0, 1000.0);

        auto shot = testing::decodePngWithReference(dir.file("out.png"));
        ASSERT_TRUE(shot.has_value());
        ASSERT_EQ(shot->width, 640u);
        ASSERT_EQ(shot->height, 480u);
        const Match due = compare(shot->rgba, frames, c.picture);
        // The codecs are lossy and colour conversion rounds, so the picture is matched within a
        // tolerance instead of exactly.
        EXPECT_LT(due.mean, 2.0);
        EXPECT_LT(due.worst, 24);
        // The neighbouring pictures are clearly further off.
        if (c.picture > 0) {
            // Picture 0 has no predecessor, and subtracting 1 from its unsigned index would wrap
            // round.
            EXPECT_GT(compare(shot->rgba, frames, c.picture - 1).mean, due.mean + 6.0);
        }
        EXPECT_GT(compare(shot->rgba, frames, c.picture + 1).mean, due.mean + 6.0);
        // Black around the picture.
        EXPECT_EQ(difference(pixelOf(shot->rgba, 640, 80, 30), {0, 0, 0}), 0);
        // The doubled picture covers columns 0 to 159 and rows 60 to 299, so the three points lie
        // above it, below it and to its right.
        EXPECT_EQ(difference(pixelOf(shot->rgba, 640, 80, 330), {0, 0, 0}), 0);
        EXPECT_EQ(difference(pixelOf(shot->rgba, 640, 400, 150), {0, 0, 0}), 0);
    }
}

TEST_F(VideoShotEndToEnd, UnknownOrBrokenVideoEndsTheRun) {
    dir.write("game/avi/broken.avi", "RIFF not a video at all");
    // A playable copy two levels above avi: the NoVideo for "../../elsewhere.avi" therefore comes
    // from refusing to leave the folder, not from a bad file.
    dir.write("elsewhere.avi", dir.read("game/avi/Intro.AVI"));
    // A pipe would hang FFmpeg's open.
    ASSERT_EQ(::mkfifo(dir.file("game/avi/pipe.avi").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* error;
    };
    // The errors separate a name that is not found from a file that is found but cannot be
    // decoded, and from one that is not a regular file.
    const Case cases[] = {
        {"missing.avi", "error: NoVideo\n"},
        {"../../elsewhere.avi", "error: NoVideo\n"},
        {"broken.avi", "error: NoFfmpeg\n"},
        {"pipe.avi", "error: NotFile\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ProgramRun result = run({"--video", c.name, "--shot", "out.png"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.stderrText.find(c.error), std::string::npos) << result.stderrText;
        // The folder is new for each test, so an out.png here could only come from one of these
        // failing runs.
        EXPECT_FALSE(dir.exists("out.png"));
    }
}

// A project's or package's own video asset is found before Vardun's avi folder.
TEST_F(VideoShotEndToEnd, ProjectAndPackageVideosComeFromTheirAssets) {
    const std::string clip = dir.read("game/avi/Intro.AVI");
    testing::writeProjectFolder(dir.file("quest"), "format = hvs\n");
    // The capital letter differs from the requested clip.avi, so assets must also be found
    // regardless of case. The avi folder holds no clip of that name, which leaves the assets as
    // its only source.
    dir.write("quest/src/assets/video/Clip.avi", clip);
    testing::writeHvpPackage(dir.file("mods/quest.hvp"), {{"halvren.mod", "format = hvs\n"},
                                                          {"src/main.hvs", std::string("// main\n") + testing::requiredProjectRows()},
                                                          {"src/assets/video/clip.avi", clip}});
    // The first argument is now the project or package, so the game folder reaches the program
    // through the environment.
    options.env["HALVREN_GAME"] = dir.file("game");
    for (const char* start : {"quest", "mods/quest.hvp"}) {
        SCOPED_TRACE(start);
        testing::ProgramRun result =
            testing::runHalvren({dir.file(start), "--video", "clip.avi", "--time", "500", "--shot", "clip.png"}, options);
        ASSERT_EQ(result.exitCode, 0) << result.stderrText;
        // 500 ms at 15 pictures a second is 7.5, so picture 7 is due and 8 have been shown.
        EXPECT_NE(result.stderrText.find("info: video clip.avi: 160x120, frame 8, audio "), std::string::npos)
            << result.stderrText;
        EXPECT_TRUE(dir.exists("clip.png"));
    }
    // Not in the assets and not in avi: still no video.
    testing::ProgramRun missing =
        testing::runHalvren({dir.file("quest"), "--video", "other.avi", "--shot", "none.png"}, options);
    EXPECT_NE(missing.stderrText.find("error: NoVideo"), std::string::npos) << missing.stderrText;
}

TEST(SampleGameVideo, ShotOfTheIntro) {
    // Without the ffmpeg tool the sample game is built with no video, so the test is skipped
    // instead of failing.
    if (!testing::sampleMediaToolPresent()) GTEST_SKIP() << "no ffmpeg tool: the sample game has no video";
    testing::TempDir dir;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = dir.path();
    testing::ProgramRun result =
        isolated.run({HALVREN_SAMPLE_GAME, "--video", testing::kSampleVideo, "--time", "500", "--shot", "intro.png"});
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    EXPECT_NE(result.stderrText.find("info: video intro.avi: 160x120, frame 8, audio "), std::string::npos)
        << result.stderrText;
    EXPECT_TRUE(dir.exists("intro.png"));
}

}  // namespace
}  // namespace halvren
