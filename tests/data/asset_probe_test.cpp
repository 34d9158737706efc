/*
 * Checks that the start of an asset can be read, and its presence tested, through package, folder
 * and archive roots alike. Each test writes small real files into a temporary folder, lists them
 * as roots and asks by logical path.
 */
#include "data/archive/asset_probe.h"

#include <gtest/gtest.h>

#include "support/dat_writer.h"
#include "support/hvp_writer.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

// Returns just the bytes that were read, by shrinking the buffer to bytesRead; a 5-byte file asked
// for 12 bytes gives 5 characters. The caller can pass found to tell a missing asset from an empty
// one.
std::string headerOf(AssetRoots& roots, std::string_view path, std::size_t length, bool* found = nullptr) {
    std::string buffer(length, '\0');
    AssetHeader header = readAssetHeader(roots, path, buffer.data(), buffer.size());
    if (found) *found = header.found;
    buffer.resize(header.bytesRead);
    return buffer;
}

TEST(AssetHeader, ReadsTheStartOfEachKindOfRoot) {
    testing::TempDir dir;
    // The entry after "short" must not bleed into its header.
    testing::writeDatArchive(dir.file("dat/common/sprite.dat"), {{"a.spr", "0123456789abcdef"}, {"b.spr", "short"},
                                                                 {"c.spr", "next entry"}});
    dir.write("assets/sprites/loose.spr", "loose file bytes");
    testing::writeHvpPackage(dir.file("p.hvp"), {{"src/assets/sprites/packed.spr", "packed bytes here"}});
    auto package = openPackageArchive(dir.path(), "p.hvp");
    ASSERT_TRUE(package);

    AssetRoots roots;
    // The root keeps a pointer to the package, so the package is declared before the roots and
    // must outlive them.
    roots.roots.push_back(PackageRoot{&*package});
    roots.roots.push_back(FolderRoot{dir.file("assets")});
    roots.roots.push_back(ArchivesRoot{dir.file("dat"), {}});

    EXPECT_EQ(headerOf(roots, "sprites/a.spr", 12), "0123456789ab");
    EXPECT_EQ(headerOf(roots, "sprites/b.spr", 12), "short");
    EXPECT_EQ(headerOf(roots, "sprites/loose.spr", 5), "loose");
    EXPECT_EQ(headerOf(roots, "sprites/loose.spr", 100), "loose file bytes");
    EXPECT_EQ(headerOf(roots, "sprites/packed.spr", 6), "packed");
    EXPECT_EQ(headerOf(roots, "sprites/packed.spr", 100), "packed bytes here");
    // Starts as true so that the false below can only come from the lookup.
    bool found = true;
    EXPECT_EQ(headerOf(roots, "sprites/none.spr", 12, &found), "");
    EXPECT_FALSE(found);
    closeAssetRoots(roots);
}

TEST(AssetProbe, VoiceFilesByTheirMountRows) {
    testing::TempDir dir;
    // One archive serves two logical folders: the .wav is found under voice and the .mp3 under
    // music. hasVoiceFile has to try both, as it gets a bare file name.
    testing::writeDatArchive(dir.file("dat/common/voice.dat"), {{"hello.wav", "w"}, {"theme.mp3", "m"}});
    dir.write("assets/voice/loose.wav", "x");
    AssetRoots roots;
    roots.roots.push_back(FolderRoot{dir.file("assets")});
    roots.roots.push_back(ArchivesRoot{dir.file("dat"), {}});

    EXPECT_TRUE(hasVoiceFile(roots, "hello.wav"));
    EXPECT_TRUE(hasVoiceFile(roots, "HELLO.WAV"));
    EXPECT_TRUE(hasVoiceFile(roots, "theme.mp3"));  // music/theme.mp3
    EXPECT_TRUE(hasVoiceFile(roots, "loose.wav"));
    EXPECT_FALSE(hasVoiceFile(roots, "missing.wav"));
    EXPECT_TRUE(assetPresent(roots, "music/theme.mp3"));
    // The archive has a "theme" only as .mp3, so a match on the name without its extension would
    // fail here.
    EXPECT_FALSE(assetPresent(roots, "voice/theme.wav"));
    closeAssetRoots(roots);
}

}  // namespace
}  // namespace halvren::data
