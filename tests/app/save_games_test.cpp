/*
 * Saves a one-object world twice under the same slot index and checks the files left on disk,
 * first with a captured picture and then without one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/hosts/save_games.h"
#include "support/temp_dir.h"
#include "world/objects/world_objects.h"

namespace halvren::app {
namespace {

// The App's saves folder and captured frame reach the slot: a 3 × 2 thumbnail beside the text.
TEST(SaveGameSlot, TheAppsFolderAndThumbnail) {
    testing::TempDir dir;
    App app;
    app.savesFolder = dir.file("saves");
    app.gameView.world = std::make_unique<world::state::World>();
    app.gameView.world->level_name = "camp";
    ASSERT_TRUE(world::createObject(*app.gameView.world, "crate", nullptr, world::state::WorldObject{}));
    data::RgbaImage frame;
    frame.width = 3;
    frame.height = 2;
    frame.pixels.assign(3 * 2 * 4, 200);
    app.saveThumbnail = frame;
    // The index counts from zero and the file names from one, so index 4 writes slot5.
    const auto path = saveGameSlot(app, 4, "camp fire");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->value_or(""), dir.file("saves/slot5.hvsave"));
    EXPECT_NE(dir.read("saves/slot5.hvsave").find("\nname camp fire\n"), std::string::npos);
    const std::string png = dir.read("saves/slot5.hvsave.png");
    // The signature, chunk length and chunk type take 8 + 4 + 4 bytes, so the two sizes fill bytes
    // 16 to 23.
    ASSERT_GT(png.size(), 24u);
    // The IHDR's width and height, big-endian.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\3\0\0\0\2", 8));
    // Saving again without a picture must remove the old PNG, or the slot would keep a stale one.
    app.saveThumbnail.reset();
    ASSERT_TRUE(saveGameSlot(app, 4, ""));
    EXPECT_FALSE(dir.exists("saves/slot5.hvsave.png"));
}

}  // namespace
}  // namespace halvren::app
