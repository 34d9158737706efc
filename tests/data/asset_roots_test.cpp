/*
 * Checks how a logical asset path becomes bytes when several roots are stacked. The roots are
 * asked in the order they were added, and the first that has the path wins, which lets a project
 * or package shadow the game's own archives. Further tests cover the cache of opened archives,
 * including its memory of failures, and the path rules that keep a lookup inside its root.
 */
#include "data/archive/asset_roots.h"

#include <gtest/gtest.h>

#include "data/archive/safe_path.h"
#include "support/dat_writer.h"
#include "support/hvp_writer.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::TempDir;

// A `dat` folder with a texture and a level.
struct GameFixture {
    // Holds the files on disk for as long as the fixture lives, so the fixture must outlast any
    // root built on dat().
    TempDir dir;
    GameFixture() {
        testing::writeDatArchive(dir.file("dat/common/other.dat"),
                                 {{"gfx_3d\\textures\\Wall.3df", "vardun wall"}, {"gfx_3d\\textures\\floor.3df", "floor"}});
        testing::writeDatArchive(dir.file("dat/L1/other.dat"), {{"L1.wm", "walk"}});
    }
    std::string dat() const { return dir.file("dat"); }
};

TEST(AssetRoots, ArchiveCacheOpensOnceAndRemembersFailures) {
    GameFixture game;
    ArchivesRoot root{game.dat(), {}};
    auto first = openArchiveCached(root, "common/other.dat");
    ASSERT_TRUE(first);
    ASSERT_NE(*first, nullptr);
    // A different spelling must give the same pointer and leave one cache entry, so the cache key
    // cannot depend on case.
    auto again = openArchiveCached(root, "Common/OTHER.dat");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(root.cache.size(), 1u);

    auto missing = openArchiveCached(root, "common/sound.dat");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::FileNotFound);
    // Created later: the cache does not ask the file system again.
    testing::writeDatArchive(game.dir.file("dat/common/sound.dat"), {{"a.wav", "x"}});
    auto second = openArchiveCached(root, "COMMON/SOUND.DAT");
    ASSERT_TRUE(second);
    // A remembered failure comes back as a success holding null, whereas the first attempt
    // returned an error. Callers have to check for both before using the archive.
    EXPECT_EQ(*second, nullptr);
}

TEST(AssetRoots, RootsInOrderAndShadowing) {
    GameFixture game;
    testing::TempDir project;
    project.write("src/assets/Textures/wall.3df", "project wall");
    testing::writeHvpPackage(project.file("p.hvp"), {{"src/assets/textures/FLOOR.3df", "package floor"}});
    auto package = openPackageArchive(project.path(), "p.hvp");
    ASSERT_TRUE(package);

    AssetRoots roots;
    roots.roots.push_back(PackageRoot{&*package});
    roots.roots.push_back(FolderRoot{project.file("src/assets")});
    roots.roots.push_back(ArchivesRoot{game.dat(), {}});

    // Each line is answered by a different root. The package has no wall, so the folder supplies
    // it ahead of the archive; the floor stops at the package; the walk file exists in the
    // archives only.
    EXPECT_EQ(*readAsset(roots, "textures/wall.3df"), "project wall");
    EXPECT_EQ(*readAsset(roots, "textures/floor.3df"), "package floor");
    EXPECT_EQ(*readAsset(roots, "levels/L1/walk.wm"), "walk");
    auto location = findAsset(roots, "textures/WALL.3df");
    ASSERT_TRUE(location);
    EXPECT_EQ(location->kind, AssetLocationKind::folder);
    // The resolved path has the spelling found on disk, not the one asked for, which matters on
    // file systems that distinguish case.
    EXPECT_EQ(location->resolvedPath, "Textures/wall.3df");

    AssetRoots vardunOnly;
    vardunOnly.roots.push_back(ArchivesRoot{game.dat(), {}});
    EXPECT_EQ(*readAsset(vardunOnly, "textures/WALL.3DF"), "vardun wall");
    closeAssetRoots(roots);
    closeAssetRoots(vardunOnly);
    EXPECT_TRUE(roots.roots.empty());
}

TEST(AssetRoots, MissingArchiveIsNotFound) {
    TempDir dir;
    ASSERT_TRUE(fs::createFolders(dir.file("dat")));
    AssetRoots roots;
    roots.roots.push_back(ArchivesRoot{dir.file("dat"), {}});
    EXPECT_FALSE(findAsset(roots, "textures/x.3df"));
    // Reads twice so that a failure remembered by the cache is also reported as NotFound. The
    // archive's own FileNotFound must not show through.
    for (int i = 0; i < 2; ++i) {
        auto bytes = readAsset(roots, "textures/x.3df");
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), Error::NotFound);
    }
    EXPECT_EQ(readAsset(roots, "Textures/x.3df").error(), Error::NotFound);
}

TEST(AssetRoots, HostileLogicalPathsStayInsideTheirRoot) {
    TempDir dir;
    // These files sit exactly where the paths below would lead if ".." were followed. From
    // game/dat, for example, "../../L1" reaches the L1 folder written here, so a miss proves a
    // refusal and not just an absent file.
    dir.write("secret.txt", "secret");
    dir.write("project/src/assets/ok.txt", "ok");
    dir.write("project/src/outside.txt", "outside");
    testing::writeDatArchive(dir.file("L1/other.dat"), {{"L1.wm", "escaped"}});
    ASSERT_TRUE(fs::createFolders(dir.file("game/dat")));
    AssetRoots roots;
    roots.roots.push_back(FolderRoot{dir.file("project/src/assets")});
    roots.roots.push_back(ArchivesRoot{dir.file("game/dat"), {}});
    EXPECT_EQ(*readAsset(roots, "ok.txt"), "ok");
    for (const char* hostile : {"../outside.txt", "../../../secret.txt", "..\\outside.txt", "a/../../outside.txt",
                                "/etc/passwd", "C:/secret.txt", "./ok.txt", "levels/../../L1/walk.wm"}) {
        EXPECT_FALSE(findAsset(roots, hostile)) << hostile;
    }
    // The explicit length of 11 keeps the null character and the ".png" after it in the view. A C
    // string would end at "ok.txt", which does exist.
    EXPECT_FALSE(findAsset(roots, std::string_view("ok.txt\0.png", 11)));
}

TEST(SafePath, Components) {
    // Only a whole component of one or two dots is refused, so "..." and "a..b" pass. An empty
    // component is accepted in the middle, as in "a//b", but not at the start, where it would make
    // the path absolute.
    for (const char* good : {"a", "a/b", "a\\b", "a//b", "x.dat", "...", "a..b", "levels/L1/walk.wm"}) {
        EXPECT_TRUE(isSafeRelativePath(good)) << good;
    }
    for (const char* bad : {"", ".", "..", "../a", "a/..", "a\\..\\b", "/a", "\\a", "C:a", "c:\\a", "a/./b"}) {
        EXPECT_FALSE(isSafeRelativePath(bad)) << bad;
    }
    EXPECT_TRUE(isSafePathComponent("port"));
    for (const char* bad : {"a/b", "a\\b", "..", ".", "", "C:"}) EXPECT_FALSE(isSafePathComponent(bad)) << bad;
}

TEST(AssetRoots, WriteModsFolder) {
    EXPECT_EQ(writeModsFolder("/games/vardun"), "/games/vardun/mods");
    EXPECT_EQ(writeModsFolder("/games/vardun/"), "/games/vardun/mods");
}

}  // namespace
}  // namespace halvren::data
