/*
 * Checks that a package is validated when it is opened, and that its entries can then be found and
 * read. The bounds test writes hand-built bytes and expects openPackageArchive to accept them or
 * answer BadPackage; the lookup test uses a well-formed package. An entry found in the opened
 * package is passed back together with that package to readPackageEntry.
 */
#include "data/archive/package_archive.h"

#include <gtest/gtest.h>

#include "support/hvp_writer.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::HvpRecord;
using testing::TempDir;

struct OpenCase {
    const char* what;
    std::string bytes;
    bool ok;
};

TEST(PackageArchive, HeaderDirectoryAndBounds) {
    // An entry takes 50 bytes plus its name, so an empty name gives the smallest entry and ten
    // letters give 60 bytes. The cases below cut or pad these.
    const std::string emptyName = testing::buildHvpEntry({"", 0, 0});
    const std::string sixty = testing::buildHvpEntry({std::string(10, 'a'), 0, 0});
    // 12 + 50 + 4 = 66 bytes of file for an entry whose data is 4 bytes at 62.
    const std::string atEnd = testing::buildHvpRaw(1, testing::buildHvpEntry({"abcd", 66, 4}), "data");
    // The header of 12 bytes and the entry of 54 put the data at 66, and four bytes end it at 70.
    // A size of 5 would end at 71.
    const std::string pastEnd = testing::buildHvpRaw(1, testing::buildHvpEntry({"abcd", 66, 5}), "data");
    // The sum wraps round to 0x10, which lies inside the file, so a check that merely adds and
    // compares would let this entry pass.
    const std::string wraps = testing::buildHvpRaw(1, testing::buildHvpEntry({"a", 0xFFFFFFFFFFFFFFF0ull, 0x20}));
    const OpenCase cases[] = {
        {"empty package", testing::buildHvpRaw(0, ""), true},
        {"short header", std::string("HVP1\0\0\0\0", 8), false},
        {"bad magic", std::string("HVP2\0\0\0\0\0\0\0\0", 12), false},
        {"empty name needs 50 bytes", testing::buildHvpRaw(1, emptyName.substr(0, 49)), false},
        {"empty name in 50 bytes", testing::buildHvpRaw(1, emptyName), true},
        {"trailing directory bytes ignored", testing::buildHvpRaw(1, sixty + std::string(140, 'z')), true},
        {"directory larger than the file", testing::buildHvpRaw(1, sixty, "", 1000), false},
        {"count beyond the directory", testing::buildHvpRaw(2, sixty), false},
        {"huge count", testing::buildHvpRaw(0xFFFFFFFFu, sixty), false},
        {"entry ends at the file end", atEnd, true},
        {"entry one byte past the end", pastEnd, false},
        {"offset plus size wraps 64 bits", wraps, false},
    };
    TempDir dir;
    // The same file is rewritten each round; the package of the previous round has gone out of
    // scope by then.
    for (const OpenCase& c : cases) {
        dir.write("p.hvp", c.bytes);
        auto package = openPackageArchive(dir.path(), "p.hvp");
        EXPECT_EQ(package.ok(), c.ok) << c.what;
        // A failed expectation does not stop the loop, so the error is asked for only when there
        // is one.
        if (!c.ok && !package.ok()) {
            EXPECT_EQ(package.error(), Error::BadPackage) << c.what;
        }
    }
}

TEST(PackageArchive, EntriesLookupsAndReads) {
    TempDir dir;
    testing::writeHvpPackage(dir.file("p.hvp"), {{"halvren.mod", "format = hvs\n"},
                                                 {"src/Assets/Wall.3df", "first"},
                                                 {"src/assets/wall.3df", "second"},
                                                 {"src/empty.hvs", ""}});
    auto package = openPackageArchive(dir.path(), "p.hvp");
    ASSERT_TRUE(package);
    ASSERT_EQ(package->entries.size(), 4u);
    EXPECT_EQ(package->entries[1].name, "src/Assets/Wall.3df");
    // Two entries match when case is ignored, and the earlier one in the directory wins, hence
    // "first" and not "second".
    const PackageArchiveEntry* wall = package->findEntry("SRC/ASSETS/WALL.3DF");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(*readPackageEntry(*package, *wall), "first");
    EXPECT_NE(package->findEntryExact("halvren.mod"), nullptr);
    EXPECT_EQ(package->findEntryExact("Halvren.mod"), nullptr);
    // An entry of zero bytes reads as a success with empty contents, not as an error.
    auto empty = readPackageEntry(*package, *package->findEntry("src/empty.hvs"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(PackageArchive, MissingFileKeepsItsError) {
    TempDir dir;
    auto package = openPackageArchive(dir.path(), "none.hvp");
    ASSERT_FALSE(package);
    // A file that cannot be read keeps the error of the read; BadPackage is for bytes that were
    // read but are malformed.
    EXPECT_EQ(package.error(), Error::FileNotFound);
}

}  // namespace
}  // namespace halvren::data
