/*
 * Checks how a loose file in a game or user mods folder is found by level and name, and how the
 * files of a level folder are listed. Each test builds its folders under a fresh Mods directory,
 * chooses which of the two optional folders to search through ModsFolders, and reads through
 * found, so one string comparison covers both bytes and errors. The listing test calls
 * listOverrideNames directly.
 */
#include "data/archive/override_files.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace halvren::data {
namespace {

struct Mods {
    testing::TempDir dir;
    ModsFolders both() const { return {dir.file("game"), dir.file("user")}; }
};

// The bytes found, or the name of the error.
std::string found(const ModsFolders& mods, std::string_view level, std::string_view name) {
    // Bytes and error names share one string, so a test file must not contain text such as
    // "FileNotFound", or success could not be told from failure.
    auto bytes = readOverrideFile(mods, level, name);
    return bytes ? *bytes : std::string(errorName(bytes.error()));
}

TEST(OverrideFiles, SearchOrder) {
    Mods mods;
    // Walk.WM and walk.wm must stay two files, so this needs a file system that tells case apart.
    mods.dir.write("user/L/Walk.WM", "user exact");
    mods.dir.write("user/L/walk.wm", "user lower");
    mods.dir.write("user/Walk.WM", "user top");
    mods.dir.write("game/walk.wm", "game top");
    // The game folder comes first, even with only a top-level file.
    EXPECT_EQ(found(mods.both(), "L", "Walk.WM"), "game top");

    ModsFolders userOnly{std::nullopt, mods.dir.file("user")};
    EXPECT_EQ(found(userOnly, "L", "Walk.WM"), "user exact");
    EXPECT_EQ(found(userOnly, "L", "walk.wm"), "user lower");
    // Level M has no folder, so the search falls through to user/Walk.WM.
    EXPECT_EQ(found(userOnly, "M", "Walk.WM"), "user top");
    EXPECT_EQ(found(ModsFolders{}, "L", "walk.wm"), "FileNotFound");
    EXPECT_EQ(found(userOnly, "L", "none.wm"), "FileNotFound");
}

TEST(OverrideFiles, TooLargeFileIsSkipped) {
    Mods mods;
    // Exactly 1048576 bytes is already too large; the search then goes on to the next candidate
    // instead of failing.
    mods.dir.write("user/L/big.txt", std::string(1024 * 1024, 'x'));
    mods.dir.write("user/big.txt", "small");
    ModsFolders userOnly{std::nullopt, mods.dir.file("user")};
    EXPECT_EQ(found(userOnly, "L", "big.txt"), "small");
    // With no candidate left, the read error says why there is no override.
    mods.dir.write("user/L/only.txt", std::string(1024 * 1024, 'x'));
    EXPECT_EQ(found(userOnly, "L", "only.txt"), "FileTooBig");
    // One byte less, 1048575, is accepted, so the limit itself is excluded.
    mods.dir.write("user/L/big.txt", std::string(1024 * 1024 - 1, 'x'));
    EXPECT_EQ(readOverrideFile(userOnly, "L", "big.txt")->size(), 1024u * 1024u - 1);
}

TEST(OverrideFiles, HostileNamesNeverLeaveTheModsFolders) {
    Mods mods;
    mods.dir.write("secret.txt", "outside");
    mods.dir.write("game/L/secret.txt", "inside");
    mods.dir.write("game/L/sub/x.txt", "nested");
    ModsFolders gameOnly{mods.dir.file("game"), std::nullopt};
    // A name must be a single plain component. Even sub/x.txt, which exists below the level
    // folder, is refused, and a backslash counts as a separator too.
    for (std::string_view name : {"", ".", "..", "../secret.txt", "..\\secret.txt", "L/../../secret.txt",
                                  "sub/x.txt", "sub\\x.txt", "/etc/passwd", "\\secret.txt", "C:secret.txt"}) {
        EXPECT_EQ(found(gameOnly, "L", name), "BadPathName") << name;
    }
    // The explicit length 12 keeps the zero byte and the x behind it; without it the view would
    // end at "secret.txt", which exists.
    EXPECT_EQ(found(gameOnly, "L", std::string_view("secret.txt\0x", 12)), "BadPathName");
    // A hostile level skips the level paths but not the top-level ones.
    mods.dir.write("game/top.txt", "top");
    // The file secret.txt lies only in game/L, so a level such as "../game/L" would find it if the
    // path were followed.
    for (std::string_view level : {"..", "../game/L", "L/sub", "/tmp", ""}) {
        EXPECT_EQ(found(gameOnly, level, "secret.txt"), "FileNotFound") << level;
        EXPECT_EQ(found(gameOnly, level, "top.txt"), "top") << level;
    }
    EXPECT_EQ(found(gameOnly, "L", "secret.txt"), "inside");
}

TEST(OverrideFiles, LongNameNeverReachesTheFolders) {
    Mods mods;
    std::string name(257, 'n');
    ModsFolders gameOnly{mods.dir.file("game"), std::nullopt};
    EXPECT_EQ(found(gameOnly, "L", name), "NameTooLong");
}

TEST(OverrideFiles, NamesArePlainFilesOfBothLevelFolders) {
    Mods mods;
    mods.dir.write("game/L/walk.wm", "w");
    mods.dir.write("game/L/sub/inner.txt", "folder");
    mods.dir.write("user/L/walk.wm", "again");
    mods.dir.write("user/L/grid.cm", "g");
    mods.dir.write("user/other.txt", "not in the level folder");
    // Game names come before user names, and walk.wm appears twice because duplicates are kept.
    // The folder sub and its contents are left out.
    EXPECT_EQ(listOverrideNames(mods.both(), "L"), (std::vector<std::string>{"walk.wm", "grid.cm", "walk.wm"}));
    EXPECT_TRUE(listOverrideNames(mods.both(), "M").empty());
    EXPECT_TRUE(listOverrideNames(mods.both(), "..").empty());
    EXPECT_TRUE(listOverrideNames(ModsFolders{}, "L").empty());
}

}  // namespace
}  // namespace halvren::data
