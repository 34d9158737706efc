/*
 * Checks the pictures built into the launcher. Each one is looked up by asset name, its first
 * bytes are matched against a JPEG or PNG signature, and it is decoded to RGBA so that its real
 * size can be compared. The 48-pixel icons must also be white wherever they are not fully
 * transparent.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/embedded.h"
#include "launcher/widgets.h"
#include "support/jpeg_fixture.h"

namespace halvren::launcher {
namespace {

TEST(LauncherArtwork, SizesFormatsAndWhiteIcons) {
    struct Case {
        std::string name;
        int width;
        int height;
        const char* magic;
    };
    std::vector<Case> cases = {
        {std::string(homeArtAssetName), 1000, 900, "\xFF\xD8\xFF"},
        {"launcher/window_icon.png", 256, 256, "\x89PNG"},
    };
    for (int icon = 0; icon < launcherIconCount; ++icon) cases.push_back({std::string(iconAssetName(icon)), 48, 48, "\x89PNG"});
    for (const Case& c : cases) {
        const auto bytes = findEmbeddedAsset(c.name);
        ASSERT_TRUE(bytes) << c.name;
        // Only the signature is compared: three bytes for the JPEG, four for a PNG.
        EXPECT_EQ(bytes->substr(0, std::string_view(c.magic).size()), c.magic) << c.name;
        int width = 0, height = 0;
        const auto rgba = testing::decodePictureRgba(std::string(*bytes), width, height);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        if (c.width != 48) continue;
        // White wherever it is drawn, so that a tint gives its colour.
        bool drawn = false;
        for (std::size_t at = 0; at < rgba.size(); at += 4) {
            if (rgba[at + 3] == 0) continue;
            drawn = true;
            // A byte holds at most 255, so the sum reaches 765 only when all three channels are
            // full.
            EXPECT_EQ(rgba[at] + rgba[at + 1] + rgba[at + 2], 3 * 255) << c.name;
        }
        EXPECT_TRUE(drawn) << c.name;
    }
    // Numbers outside 1 to 5 are the gear.
    EXPECT_EQ(iconAssetName(7), iconAssetName(0));
    EXPECT_EQ(iconAssetName(-1), iconAssetName(0));
}

}  // namespace
}  // namespace halvren::launcher
