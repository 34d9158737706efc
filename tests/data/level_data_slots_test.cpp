/*
 * Tests the helpers that read sizes out of sprite and background headers, and those that pick or
 * build archive entry names under fixed folder prefixes.
 */
#include "data/level/level_data_slots.h"

#include <gtest/gtest.h>

#include "support/level_fixtures.h"

namespace halvren::data {
namespace {

std::string sprHeader(std::uint32_t count) {
    std::string out = "spr1";
    testing::putU32(out, 0);
    testing::putU32(out, count);
    return out;
}

TEST(SpriteFrameCount, FromHeader) {
    EXPECT_EQ(spriteFrameCountFromHeader(sprHeader(7)), 7u);
    // A count above the signed 32-bit range is capped at 2147483647 rather than refused.
    EXPECT_EQ(spriteFrameCountFromHeader(sprHeader(3000000000u)), 2147483647u);
    // The count starts at byte 8, so ten bytes hold only half of it and the result is 0.
    EXPECT_EQ(spriteFrameCountFromHeader(sprHeader(7).substr(0, 10)), 0u);
    std::string other = sprHeader(7);
    other[3] = '2';
    EXPECT_EQ(spriteFrameCountFromHeader(other), 0u);
}

TEST(BackgroundSize, FromHeader) {
    std::string header = "bkg1";
    for (std::uint32_t v : {0u, 0u, 640u, 480u}) testing::putU32(header, v);
    BackgroundSize size = backgroundSizeFromHeader(header);
    EXPECT_TRUE(size.found);
    EXPECT_EQ(size.width, 640u);
    EXPECT_EQ(size.height, 480u);
    // The whole header is 4 + 4 * 4 = 20 bytes, so 19 cut the height short.
    EXPECT_FALSE(backgroundSizeFromHeader(header.substr(0, 19)).found);
}

TEST(GamestartNames, PrefixRemoved) {
    // The prefix matches in either case, but an entry that is only the prefix yields no name.
    std::vector<std::string_view> entries = {"gamestart\\intro.scr", "GAMESTART\\x", "gamestart\\", "other\\y",
                                             "gamestartz"};
    EXPECT_EQ(gamestartNamesOf(entries), (std::vector<std::string>{"intro.scr", "x"}));
}

TEST(DataFileCandidates, OrderAndLimit) {
    EXPECT_EQ(commonDataFileCandidates("a.cls"),
              (std::vector<std::string>{"classes\\a.cls", "scriptlets\\a.cls", "gamestart\\a.cls"}));
    // 104 bytes fit after "classes\" (8) but not after "scriptlets\" (11).
    EXPECT_EQ(commonDataFileCandidates(std::string(104, 'a')).size(), 1u);
    // 8 + 105 = 113 bytes is one too many even for the shortest prefix.
    EXPECT_TRUE(commonDataFileCandidates(std::string(105, 'a')).empty());
}

}  // namespace
}  // namespace halvren::data
