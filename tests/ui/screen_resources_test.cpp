/*
 * Loads the sample game's screens through a software renderer and starts the archive viewer on the
 * same data, checking which blocks are present and where the viewer opens. The fixture owns one
 * resource record and one viewer, and each test fills just one of them. Both are loaded through
 * renderer_, so both are given back before the base fixture's own teardown.
 */
#include "ui/screen_resources.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "classic/classic_entities.h"
#include "support/software_renderer.h"
#include "support/test_paths.h"

namespace halvren::ui {
namespace {

class ScreenResourcesTest : public testing::SoftwareRendererTest {
protected:
    // In each test one of the two objects was never loaded, so both releases have to accept an
    // empty one.
    void TearDown() override {
        closeViewerArchive(viewer_);
        releaseScreenResources(assets_);
        SoftwareRendererTest::TearDown();
    }
    const std::string dat_ = std::string(HALVREN_SAMPLE_GAME) + "/dat";
    // The order matters: the viewer's archiveIndex is a position in this list, so
    // sample/sprite.dat is 4.
    const std::vector<std::string> archives_ = {"common/lang.dat", "common/other.dat", "common/sprite.dat",
                                                "sample/other.dat", "sample/sprite.dat"};
    ScreenResources assets_;
    ArchiveViewer viewer_;
};

TEST_F(ScreenResourcesTest, MenusOnlyInPlayMode) {
    classic::loadTextsAndEntities(dat_, false);
    loadScreenResources(assets_, renderer_, dat_, false);
    EXPECT_TRUE(assets_.game.present);
    EXPECT_TRUE(assets_.inventory.present);
    EXPECT_TRUE(assets_.safe.present);
    EXPECT_FALSE(assets_.menu.present);
    // The game and inventory screens draw with the one pair of fonts the record keeps.
    EXPECT_TRUE(assets_.shared.dialogueFont.present);
    ASSERT_NE(assets_.shared.fonts.small, nullptr);
    EXPECT_EQ(assets_.game.smallFont, &assets_.shared.fonts.small->font);
    EXPECT_EQ(assets_.inventory.smallFont, &assets_.shared.fonts.small->font);
    // Releasing clears the present flags and leaves the record ready for a second load, this time
    // with the menus.
    releaseScreenResources(assets_);
    EXPECT_FALSE(assets_.game.present);
    EXPECT_FALSE(assets_.shared.dialogueFont.present);
    loadScreenResources(assets_, renderer_, dat_, true);
    EXPECT_TRUE(assets_.menu.present);
}

TEST_F(ScreenResourcesTest, ViewerStartsAtTheChosenArchiveAndImage) {
    CommandLineOptions options;
    // The backslash still has to match the list's sample/sprite.dat.
    options.archive = "sample\\sprite.dat";
    options.image = 1;
    ASSERT_TRUE(startArchiveViewer(viewer_, renderer_, dat_, archives_, options).ok());
    EXPECT_EQ(viewer_.archiveIndex, 4u);
    EXPECT_EQ(viewer_.position, 1u);
    EXPECT_FALSE(viewer_.error.has_value());
    EXPECT_EQ(viewer_.image.textures.size(), 3u);  // the door sprite's frames

    options.archive = "sample/missing.dat";
    LogCapture capture;
    auto missing = startArchiveViewer(viewer_, renderer_, dat_, archives_, options);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), Error::ArchiveNotFound);
    EXPECT_TRUE(capture.contains("error: archive not found: sample/missing.dat"));

    CommandLineOptions none;
    ASSERT_TRUE(startArchiveViewer(viewer_, renderer_, dat_, archives_, none).ok());
    EXPECT_EQ(viewer_.archiveIndex, 0u);
}

}  // namespace
}  // namespace halvren::ui
