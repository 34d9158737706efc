#include <gtest/gtest.h>

#include "world/level_start.h"

namespace halvren::world {
namespace {

int releases = 0;
void countRelease(void*) { ++releases; }

Result<data::DataSource> missingLevel(void*, std::string_view) { return Error::NoSuchLevel; }

// A level source that counts its releases and knows no project block.
Result<data::DataSource> unknownBlock(void*, std::string_view) {
    data::DataSource source;
    source.qualifiedName = "nowhere::camp";
    source.release = &countRelease;
    return source;
}

TEST(StartLevel, NoOpenerGivesNoSourceAndNoWorld) {
    LevelStartInputs inputs;
    inputs.levelName = "camp";
    auto world = startLevel(inputs, LevelStartRequest{});
    ASSERT_FALSE(world);
    EXPECT_EQ(world.error(), Error::NoSource);
}

TEST(StartLevel, TheOpenersErrorIsReturnedUnchanged) {
    LevelStartInputs inputs;
    inputs.opener = &missingLevel;
    inputs.levelName = "nowhere";
    auto world = startLevel(inputs, LevelStartRequest{});
    ASSERT_FALSE(world);
    EXPECT_EQ(world.error(), Error::NoSuchLevel);
}

// A failure after the source is open releases it once, and no World is left.
TEST(StartLevel, AFailedStartReleasesTheSourceOnce) {
    releases = 0;
    LevelStartInputs inputs;
    inputs.opener = &unknownBlock;
    inputs.levelName = "camp";
    auto world = startLevel(inputs, LevelStartRequest{});
    ASSERT_FALSE(world);
    EXPECT_EQ(world.error(), Error::NoLevelBlock);
    EXPECT_EQ(releases, 1);
}

}  // namespace
}  // namespace halvren::world
