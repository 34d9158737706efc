#include "ui/text/viewer_captions.h"

#include <gtest/gtest.h>

#include <string>

namespace halvren::ui {
namespace {

TEST(ViewerCaptions, EachCaseReadsAsTheViewerShowsIt) {
    CaptionBuffer buffer{};
    EXPECT_EQ(viewerNoImages(buffer), "no images");
    EXPECT_EQ(buffer[9], '\0');

    auto still = viewerCaption(buffer, 12, 40, "BG01", 3, 7, 640, 480, "");
    ASSERT_TRUE(still);
    EXPECT_EQ(*still, "(12/40) BG01  frame 3/7  640x480");
    EXPECT_EQ(buffer[still->size()], '\0');

    auto playing = viewerCaption(buffer, 12, 40, "BG01", 3, 7, 640, 480, "  >");
    ASSERT_TRUE(playing);
    EXPECT_EQ(*playing, "(12/40) BG01  frame 3/7  640x480  >");

    auto failed = viewerErrorCaption(buffer, 12, 40, "BG01", Error::BadMagic);
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, "(12/40) BG01: error BadMagic");
}

// The text and its zero byte must fit the 256 bytes.
TEST(ViewerCaptions, TooLongForTheBufferIsNoSpaceLeft) {
    CaptionBuffer buffer{};
    const std::string name240(240, 'n');
    auto image = viewerCaption(buffer, 12, 40, name240, 3, 7, 640, 480, "");
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), Error::NoSpaceLeft);
    // What fits stays in the buffer, cut, for a frame that shows it anyway.
    EXPECT_EQ(std::string(buffer.data()), "(12/40) " + name240 + "  frame");

    // "(1/1) " + name + ": error BadMagic" is 6 + n + 16 bytes: 255 fits, 256 does not.
    EXPECT_TRUE(viewerErrorCaption(buffer, 1, 1, std::string(233, 'n'), Error::BadMagic));
    auto over = viewerErrorCaption(buffer, 1, 1, std::string(234, 'n'), Error::BadMagic);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::ui
