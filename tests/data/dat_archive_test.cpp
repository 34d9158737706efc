/*
 * Writes archives to a temporary folder, some of them with directories that do not match the file,
 * and checks opening, name lookup and entry reads. An archive is a 32-byte header, one 128-byte
 * record per entry, and then the data that the records point to by offset and size. The open
 * checks the directory against the file's length, and a read can still fail later if the file has
 * shrunk since. The offsets in these tests are worked out by hand from that layout.
 */
#include "data/archive/dat_archive.h"

#include <gtest/gtest.h>

#include "support/byte_writer.h"
#include "support/dat_writer.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::ArchiveFile;
using testing::DatRecord;
using testing::TempDir;

// One archive to open and the outcome expected; error is compared only when ok is false.
struct OpenCase {
    const char* what;
    std::string bytes;
    bool ok;
    Error error;
};

TEST(DatArchive, DirectoryBoundsAndTruncation) {
    // The header says one record, but 32 + 127 = 159 bytes are one short of 32 + 128 = 160.
    const std::string oneRecordShort = testing::buildDatRaw(1, {}, std::string(127, '\0'));
    const std::string oneRecordExact = testing::buildDatRaw(1, {{0, 0, 0, "a"}});
    // The data runs from 160 to 164, exactly the length of the file; one byte more in the next
    // case is refused.
    const std::string endsAtFileEnd = testing::buildDatRaw(1, {{160, 4, 0, "a"}}, "abcd");
    const std::string oneBytePast = testing::buildDatRaw(1, {{160, 5, 0, "a"}}, "abcd");
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would lie inside the file, so the sum
    // needs more than 32 bits.
    const std::string wrapsIn32Bits = testing::buildDatRaw(1, {{0xFFFFFFF0u, 0x20, 0, "a"}});
    // An entry of size 0 reads nothing, so its offset may point anywhere.
    const std::string emptyFarAway = testing::buildDatRaw(1, {{0xFFFFFFFFu, 0, 0, "a"}});
    const std::string hugeCount = testing::buildDatRaw(0xFFFFFFFFu, {});
    const OpenCase cases[] = {
        {"empty directory", testing::buildDatRaw(0, {}), true, Error::Unexpected},
        {"shorter than the header", std::string(31, '\0'), false, Error::Truncated},
        {"empty file", std::string(), false, Error::Truncated},
        {"159 bytes for one record", oneRecordShort, false, Error::Truncated},
        {"160 bytes for one record", oneRecordExact, true, Error::Unexpected},
        {"entry ends at the file end", endsAtFileEnd, true, Error::Unexpected},
        {"entry one byte past the end", oneBytePast, false, Error::EntryOutOfBounds},
        {"offset plus size wraps 32 bits", wrapsIn32Bits, false, Error::EntryOutOfBounds},
        {"empty entry far beyond the end", emptyFarAway, true, Error::Unexpected},
        {"count far beyond the file", hugeCount, false, Error::Truncated},
    };
    TempDir dir;
    for (const OpenCase& c : cases) {
        dir.write("a.dat", c.bytes);
        auto archive = openDatArchive(dir.path(), "a.dat");
        EXPECT_EQ(archive.ok(), c.ok) << c.what;
        // The second condition keeps error() from being asked of an archive that opened
        // unexpectedly; the EXPECT above has already reported that.
        if (!c.ok && !archive.ok()) {
            EXPECT_EQ(archive.error(), c.error) << c.what;
        }
    }
}

TEST(DatArchive, NamesAndEntryBytes) {
    TempDir dir;
    // Fills the name field completely, leaving no room for a terminating zero, so the reader must
    // stop at the end of the field.
    const std::string longName(112, 'n');
    // The data starts at 32 + 3 * 128 = 416. The third entry has size 0 and an offset inside the
    // header, and must still read as empty.
    std::string archive = testing::buildDatRaw(
        3, {{416, 3, 0x0807060504030201ull, "gfx_3d\\textures\\Wall.3df"}, {0, 0, 0, longName}, {5, 0, 0, ""}}, "xyz");
    dir.write("a.dat", archive);
    auto opened = openDatArchive(dir.path(), "a.dat");
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->entries.size(), 3u);
    EXPECT_EQ(opened->entries[0].name, "gfx_3d\\textures\\Wall.3df");
    EXPECT_EQ(opened->entries[0].extra, 0x0807060504030201ull);
    EXPECT_EQ(opened->entries[1].name, longName);
    EXPECT_EQ(opened->entries[2].name, "");
    auto bytes = readArchiveEntry(*opened, opened->entries[0]);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "xyz");
    auto empty = readArchiveEntry(*opened, opened->entries[2]);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(DatArchive, LookupIsCaseInsensitiveAndFirstWins) {
    TempDir dir;
    testing::writeDatArchive(dir.file("a.dat"), {{"Boom.WAV", "first"}, {"boom.wav", "second"}, {"other", "x"}});
    auto archive = openDatArchive(dir.path(), "a.dat");
    ASSERT_TRUE(archive);
    for (const char* name : {"boom.wav", "BOOM.WAV", "Boom.WAV"}) {
        const DatEntry* entry = archive->findEntry(name);
        ASSERT_NE(entry, nullptr) << name;
        // Both spellings exist, but each lookup must reach the earlier entry, even one that asks
        // for the second entry's exact name.
        EXPECT_EQ(*readArchiveEntry(*archive, *entry), "first") << name;
    }
    // A name one letter shorter or longer must not match.
    EXPECT_EQ(archive->findEntry("boom.wa"), nullptr);
    EXPECT_EQ(archive->findEntry("boom.wavx"), nullptr);
    // The index must survive the archive being moved.
    DatArchive moved = std::move(archive).value();
    // Looks up in capitals, so the lookup after the move also has to ignore case.
    EXPECT_NE(moved.findEntry("OTHER"), nullptr);
}

TEST(DatArchive, CaseInsensitiveRetryAndHostilePaths) {
    TempDir dir;
    testing::writeDatArchive(dir.file("dat/common/other.dat"), {{"a", "1"}});
    // A valid archive next to the dat folder, so a path that climbs out to it would open if it
    // were followed.
    testing::writeDatArchive(dir.file("outside.dat"), {{"a", "1"}});
    const std::string dat = dir.file("dat");
    EXPECT_TRUE(openDatArchive(dat, "COMMON/Other.DAT"));
    // Backslashes work as separators too, which is why the refused paths below come in both forms.
    EXPECT_TRUE(openDatArchive(dat, "common\\other.dat"));
    auto missing = openDatArchive(dat, "common/sound.dat");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::FileNotFound);
    for (const char* hostile : {"../outside.dat", "common/../../outside.dat", "..\\outside.dat", "/etc/passwd",
                                "\\x.dat", "C:/x.dat", "./common/other.dat", ""}) {
        auto opened = openDatArchive(dat, hostile);
        ASSERT_FALSE(opened) << hostile;
        // The refusal is a different error from the FileNotFound of a well-formed path without a
        // file.
        EXPECT_EQ(opened.error(), Error::BadPathName) << hostile;
    }
    // The length of 18 takes in the zero byte and the x after the 16 letters of a real archive
    // path. Cut at the zero byte, the name would open that archive.
    EXPECT_FALSE(openDatArchive(dat, std::string_view("common/other.dat\0x", 18)));
}

TEST(DatArchive, ReadOfAShrunkFileIsTruncated) {
    TempDir dir;
    testing::writeDatArchive(dir.file("a.dat"), {{"a", std::string(100, 'q')}});
    auto archive = openDatArchive(dir.path(), "a.dat");
    ASSERT_TRUE(archive);
    // Cut the file behind the open archive's back.
    testing::writeFixtureFile(dir.file("a.dat"), testing::buildDatArchive({{"a", std::string(100, 'q')}}).substr(0, 200));
    // The entry needs 100 bytes, but after the 160 bytes of header and record at most 40 are left
    // in the 200-byte file.
    auto bytes = readArchiveEntry(*archive, archive->entries[0]);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), Error::Truncated);
}

}  // namespace
}  // namespace halvren::data
