/*
 * Checks how the archive viewer finds an archive in a list, names its level, steps through the
 * entries it can list and reports failures. The fixture writes two small archives into a temporary
 * folder and lists a third that is never written. Tests open one by its index in that list, step
 * with applyImageOption, and read the outcome from the viewer's own fields. The viewer's textures
 * belong to the fixture's renderer, so the viewer has to be closed before the renderer goes.
 */
#include "ui/archive_viewer.h"

#include "app/loop/run_modes.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::ui {
namespace {

TEST(ArchiveViewer, FindLevelArchive) {
    const std::vector<std::string> list = {"common\\other.dat", "L1/sprite.dat", "L1\\other.dat"};
    // Forward and back slashes match each other, in the list as well as in the name sought.
    EXPECT_EQ(findLevelArchive(list, "common/other.dat"), 0u);
    EXPECT_EQ(findLevelArchive(list, "L1\\sprite.dat"), 1u);
    EXPECT_EQ(findLevelArchive(list, "L1/other.dat"), 2u);
    EXPECT_FALSE(findLevelArchive(list, "l1/other.dat").has_value());  // letter case counts
    EXPECT_FALSE(findLevelArchive(list, "L1/other.da").has_value());
}

TEST(ArchiveViewer, LevelNameOfArchive) {
    EXPECT_EQ(levelNameOfArchive("L1/sprite.dat"), "L1");
    // The level is the folder directly above the file, however deep the path is.
    EXPECT_EQ(levelNameOfArchive("a\\b\\sprite.dat"), "b");
    EXPECT_FALSE(levelNameOfArchive("common/sprite.dat").has_value());
    // Only the lower-case "common" is excluded as a level.
    EXPECT_EQ(levelNameOfArchive("COMMON/sprite.dat"), "COMMON");
    EXPECT_FALSE(levelNameOfArchive("sprite.dat").has_value());
}

class ArchiveViewerTest : public testing::SoftwareRendererTest {
protected:
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // tested here before going on.
        if (HasFatalFailure()) return;
        using testing::rawFrame;
        using testing::writeSprite;
        // The text file takes index 0, so the listed entries are 1 to 4. The background is cut off
        // after its tag, to make it fail while loading.
        testing::writeDatArchive(dir_.file("dat/L1/sprite.dat"),
                                 {{"readme.txt", "x"},
                                  {"a.spr", writeSprite({rawFrame(1, 1, 0xFFFFFFFF, {1}), rawFrame(2, 1, 0xFFFFFFFF, {1, 2})})},
                                  {"boom.wav", "RIFF"},
                                  {"broken.bkg", "bkg1"},
                                  {"c.zbf", testing::writeDepthBuffer(1, 1, {0x8001, 5})}});
        testing::writeDatArchive(dir_.file("dat/L2/other.dat"), {{"a.txt", "x"}, {"b.cfg", "y"}});
        list_ = {"L1/sprite.dat", "L2/other.dat", "L3/missing.dat"};
    }
    void TearDown() override {
        // gtest calls TearDown even after a failed SetUp, so this also runs on a viewer that was
        // never opened.
        closeViewerArchive(viewer_);
        SoftwareRendererTest::TearDown();
    }
    testing::TempDir dir_;
    std::vector<std::string> list_;
    ArchiveViewer viewer_;
};

TEST_F(ArchiveViewerTest, BrowsesViewableEntries) {
    // Opening loads the first viewable entry at once: a.spr, with its two frames.
    ASSERT_TRUE(openViewerArchive(viewer_, renderer_, dir_.file("dat"), list_, 0).ok());
    // Sounds are listed too; only "other" kinds are left out.
    EXPECT_EQ(viewer_.viewable, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(viewer_.position, 0u);
    EXPECT_FALSE(viewer_.error.has_value());
    EXPECT_EQ(viewer_.image.textures.size(), 2u);  // one texture per frame

    // The option is a step from the current position, and an entry that fails to load still
    // becomes the position the next step starts from.
    applyImageOption(viewer_, renderer_, 1);  // the sound
    EXPECT_EQ(viewer_.error, Error::UnsupportedResource);
    EXPECT_TRUE(viewer_.image.empty());
    applyImageOption(viewer_, renderer_, 1);  // a broken background
    EXPECT_EQ(viewer_.error, Error::Truncated);
    // (2 + 5) % 4 = 3 is the depth buffer, and its successful load clears the error left by the
    // background.
    applyImageOption(viewer_, renderer_, 5);  // 5 on from 2 of 4 entries: position 3
    EXPECT_EQ(viewer_.position, 3u);
    EXPECT_FALSE(viewer_.error.has_value());
    EXPECT_EQ(viewer_.image.sizes[0].width, 1u);
}

TEST_F(ArchiveViewerTest, ImageOptionWrapsFromTheStart) {
    ASSERT_TRUE(openViewerArchive(viewer_, renderer_, dir_.file("dat"), list_, 0).ok());
    // (0 + 6) % 4 = 2, the broken background: the position moves there although its picture cannot
    // load.
    applyImageOption(viewer_, renderer_, 6);
    EXPECT_EQ(viewer_.position, 2u);
}

TEST_F(ArchiveViewerTest, ArchiveWithoutPicturesAndMissingArchive) {
    // Having nothing to view is no failure to open.
    ASSERT_TRUE(openViewerArchive(viewer_, renderer_, dir_.file("dat"), list_, 1).ok());
    EXPECT_TRUE(viewer_.viewable.empty());
    applyImageOption(viewer_, renderer_, 3);  // ignored
    EXPECT_EQ(viewer_.position, 0u);
    EXPECT_FALSE(viewer_.error.has_value());
    EXPECT_TRUE(viewer_.image.empty());

    // Opened over the archive that is still open: the failure leaves none open, yet the index
    // moves to the one asked for.
    auto missing = openViewerArchive(viewer_, renderer_, dir_.file("dat"), list_, 2);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), Error::FileNotFound);
    EXPECT_FALSE(viewer_.archiveOpen);
    EXPECT_EQ(viewer_.archiveIndex, 2u);
}

TEST(ArchiveViewer, LogLines) {
    LogCapture capture;
    logArchiveNotFound("x/y.dat");
    // The error is logged by its enumerator's name, after the level's.
    logLevelError("L1", Error::NoLevel);
    EXPECT_TRUE(capture.contains("error: archive not found: x/y.dat"));
    EXPECT_TRUE(capture.contains("error: level L1: NoLevel"));
}

}  // namespace
}  // namespace halvren::ui
