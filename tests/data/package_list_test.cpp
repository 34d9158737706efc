/*
 * Checks which mod packages are offered to the player and which paths the program can be started
 * on. For the list, packages are written below the mods folders of a game and a settings
 * directory, and listModPackages merges both into one list sorted by title. isUsableStartPath is
 * tried on single files and folders, each differing in what it holds.
 */
#include "data/mods/package_list.h"

#include <gtest/gtest.h>

#include "base/fs.h"
#include "data/mods/usable_start_path.h"
#include "support/hvp_writer.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::TempDir;

void writePackage(const std::string& path, const std::string& manifest) {
    testing::writeHvpPackage(path, {{"halvren.mod", manifest}, {"src/main.hvs", "x"}});
}

TEST(PackageList, ListsDeduplicatesAndSorts) {
    TempDir game;
    TempDir settings;
    writePackage(game.file("mods/b.hvp"), "title = beta");
    // The engine line is what makes this package unplayable; it is still listed, and c.hvp without
    // such a line is playable.
    writePackage(game.file("mods/Same.hvp"), "title = Alpha\nengine = 0.2");
    writePackage(game.file("mods/untitled.HVP"), "format = hvs");
    // The name differs from Same.hvp only in case, so the two count as one package and the game
    // copy is kept.
    writePackage(settings.file("mods/same.hvp"), "title = settings copy");
    writePackage(settings.file("mods/c.hvp"), "title = alpha2");
    // From here on nothing may reach the list: a package without a manifest, a file of three
    // bytes, a folder named like a package and a text file.
    testing::writeHvpPackage(settings.file("mods/nomanifest.hvp"), {{"src/main.hvs", "x"}});
    settings.write("mods/broken.hvp", "HVP");
    ASSERT_TRUE(fs::createFolders(settings.file("mods/folder.hvp")));
    settings.write("mods/readme.txt", "x");

    auto list = listModPackages(game.path(), settings.path());
    ASSERT_EQ(list.size(), 4u);
    // The order follows titles, not file names, by which b.hvp would come before Same.hvp.
    EXPECT_EQ(list[0].title, "Alpha");
    EXPECT_EQ(list[0].name, "Same.hvp");
    EXPECT_FALSE(list[0].playable);
    EXPECT_EQ(list[0].path, game.file("mods/Same.hvp"));
    EXPECT_EQ(list[1].title, "alpha2");
    EXPECT_TRUE(list[1].playable);
    EXPECT_EQ(list[2].title, "beta");
    // Without a title the file name stands in, with its extension as written.
    EXPECT_EQ(list[3].title, "untitled.HVP");

    EXPECT_TRUE(listModPackages("", "").empty());
    // With no game folder nothing hides same.hvp, so it is listed beside c.hvp.
    EXPECT_EQ(listModPackages("", settings.path()).size(), 2u);
}

TEST(PackageList, UsableStartPath) {
    TempDir dir;
    // The contents are not a package, yet the path is usable: the extension, in either case, and
    // an existing file are enough.
    dir.write("p.HVP", "not even a package");
    dir.write("project/src/main.hvs", "x");
    // This folder has the same src/main.hvs as project, but its hvs manifest makes it unusable as
    // a start path.
    dir.write("mod/halvren.mod", "format = hvs");
    dir.write("mod/src/main.hvs", "x");
    dir.write("moddat/halvren.mod", "format = classic");
    ASSERT_TRUE(fs::createFolders(dir.file("moddat/dat")));
    ASSERT_TRUE(fs::createFolders(dir.file("vardun/dat")));
    // Here dat is a file, which does not count as the dat folder.
    dir.write("datfile/dat", "a file");
    ASSERT_TRUE(fs::createFolders(dir.file("empty")));

    EXPECT_FALSE(isUsableStartPath(""));
    EXPECT_TRUE(isUsableStartPath(dir.file("p.HVP")));
    EXPECT_FALSE(isUsableStartPath(dir.file("missing.hvp")));
    EXPECT_TRUE(isUsableStartPath(dir.file("project")));
    EXPECT_FALSE(isUsableStartPath(dir.file("mod")));
    EXPECT_TRUE(isUsableStartPath(dir.file("moddat")));
    EXPECT_TRUE(isUsableStartPath(dir.file("vardun")));
    EXPECT_FALSE(isUsableStartPath(dir.file("datfile")));
    EXPECT_FALSE(isUsableStartPath(dir.file("empty")));
    EXPECT_FALSE(isUsableStartPath(dir.file("nothing")));
}

}  // namespace
}  // namespace halvren::data
