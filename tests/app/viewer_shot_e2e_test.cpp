// The program shows the sample game's pictures in the archive viewer: the
// shot is decoded independently and its pixels checked.
#include <gtest/gtest.h>

#include "base/fs.h"
#include "support/isolated_run.h"
#include "support/jpeg_fixture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using Rgba = std::array<int, 4>;

class ViewerShot : public ::testing::Test {
protected:
    void SetUp() override {
        options.workingFolder = dir.path();
    }
    // Runs a shot of the sample game and decodes it; empty on failure.
    std::vector<std::uint8_t> shot(std::vector<std::string> extra) {
        std::vector<std::string> args = {HALVREN_SAMPLE_GAME};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--shot", "out.png"});
        const testing::ProgramRun run = testing::runHalvren(args, options);
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        auto bytes = fs::readFile(dir.file("out.png"));
        if (!bytes) return {};
        int w = 0, h = 0;
        auto rgba = testing::decodePictureRgba(*bytes, w, h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        return rgba;
    }
    static Rgba at(const std::vector<std::uint8_t>& rgba, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // The viewer's checkerboard of 16-pixel cells, grey 48 or 64.
    static Rgba board(int x, int y) {
        const int grey = (x / 16 + y / 16) % 2 ? 48 : 64;
        return {grey, grey, grey, 255};
    }
    testing::TempDir dir;
    testing::IsolatedRun isolated;
    testing::ProgramOptions& options = isolated.options;
};

TEST_F(ViewerShot, BackgroundFillsTheView) {
    const auto rgba = shot({"--archive", "sample/sprite.dat"});
    ASSERT_EQ(rgba.size(), 640u * 480 * 4);
    EXPECT_EQ(at(rgba, 100, 100), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(rgba, 500, 100), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(at(rgba, 100, 400), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(rgba, 500, 400), (Rgba{255, 255, 255, 255}));
}

TEST_F(ViewerShot, SpriteFrameIsCentredOnTheCheckerboard) {
    // Entry 1 of the level's pictures: a 32 × 32 sprite with transparent corners.
    const auto rgba = shot({"--archive", "sample/sprite.dat", "--image", "1"});
    ASSERT_EQ(rgba.size(), 640u * 480 * 4);
    const Rgba centre = at(rgba, 320, 241);
    EXPECT_TRUE(centre == (Rgba{0, 255, 0, 255}) || centre == (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(at(rgba, 305, 225), board(305, 225));  // a transparent corner shows the board
    EXPECT_EQ(at(rgba, 8, 8), (Rgba{64, 64, 64, 255}));
    EXPECT_EQ(at(rgba, 24, 8), (Rgba{48, 48, 48, 255}));
    EXPECT_EQ(at(rgba, 600, 400), board(600, 400));
}

TEST_F(ViewerShot, JpegAndWrappingImageNumbers) {
    // Four pictures in the archive: 6 wraps round to entry 2, the JPEG.
    const auto rgba = shot({"--archive", "sample\\sprite.dat", "--image", "6"});
    ASSERT_EQ(rgba.size(), 640u * 480 * 4);
    const Rgba corner = at(rgba, 281, 211);  // the 80 × 60 picture's top left
    EXPECT_NEAR(corner[1], 120, 12);
    EXPECT_GT(corner[2], 200);
    EXPECT_EQ(at(rgba, 270, 200), board(270, 200));
}

TEST_F(ViewerShot, UnknownArchive) {
    const testing::ProgramRun run =
        testing::runHalvren({HALVREN_SAMPLE_GAME, "--archive", "sample/none.dat", "--shot", "out.png"}, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.stderrText.find("error: archive not found: sample/none.dat"), std::string::npos) << run.stderrText;
    EXPECT_NE(run.stderrText.find("error: ArchiveNotFound"), std::string::npos);
    EXPECT_FALSE(dir.exists("out.png"));
}

// A path longer than the writer's buffer keeps its NoSpaceLeft, and says it
// was the path, not the disk.
TEST_F(ViewerShot, AShotPathTooLongForItsBufferSaysSo) {
    std::string path;
    while (path.size() < 700) path += "deep/";
    path += "out.png";
    const testing::ProgramRun run = testing::runHalvren({HALVREN_SAMPLE_GAME, "--shot", path}, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.stderrText.find("warning: path too long: deep/deep/"), std::string::npos) << run.stderrText;
    EXPECT_NE(run.stderrText.find("error: NoSpaceLeft"), std::string::npos) << run.stderrText;
}

}  // namespace
}  // namespace halvren
