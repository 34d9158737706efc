/*
 * Makes memory allocation fail at one point after another while archives, packages, sounds and
 * levels are opened or read, and checks that each failure ends as OutOfMemory or, for sounds, as
 * no sound. The loops share one pattern: runFailingAfter runs the call with a growing number of
 * allowed allocations and tells whether one failed, and the first pass without a failure checks
 * the normal result and ends the loop. After a failure, several tests repeat the call without the
 * limit to show that nothing was left damaged or remembered. Setup stays outside the limited call
 * so that its own allocations do not count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/log.h"
#include "data/archive/asset_roots.h"
#include "data/archive/dat_archive.h"
#include "data/archive/package_archive.h"
#include "data/level/classic_data_source.h"
#include "data/sound/sound_cache.h"
#include "data/sound/sound_source.h"
#include "support/wav_fixture.h"
#include "support/dat_writer.h"
#include "support/failing_allocation.h"
#include "support/hvp_writer.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::runFailingAfter;

using testing::wavBytes;

std::vector<testing::ArchiveFile> manyEntries(int count) {
    std::vector<testing::ArchiveFile> files;
    // Sizes run from 0 to 6 bytes in turn, so the archive also holds empty entries.
    for (int i = 0; i < count; ++i) files.push_back({"entry" + std::to_string(i) + ".txt", std::string(i % 7, 'x')});
    return files;
}

// Out of memory anywhere in an archive open (the directory read in chunks,
// the name index, the cache record) is OutOfMemory from the open, leaves the
// cache as it was, and is not remembered: the next open reads the archive.
TEST(DataMemoryBoundaries, AnArchiveOpenThatRunsOutOfMemoryLeavesTheCacheAsItWas) {
    testing::TempDir dir;
    testing::writeDatArchive(dir.file("dat/a.dat"), {{"one.txt", "1"}});
    // More records than one directory chunk holds.
    testing::writeDatArchive(dir.file("dat/b.dat"), manyEntries(520));
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        // A new root for each pass, because the retry at the end of a failed pass puts b.dat into
        // the cache.
        ArchivesRoot root{dir.file("dat"), {}};
        // Opened without a limit, so the cache holds exactly one record before the failing open.
        ASSERT_TRUE(openArchiveCached(root, "a.dat"));
        // Starting from another error shows that OutOfMemory was really returned by the call and
        // is not left over.
        Result<const DatArchive*> opened = Error::Unexpected;
        const bool failed = runFailingAfter(allowed, [&] { opened = openArchiveCached(root, "b.dat"); });
        if (!failed) {
            ASSERT_TRUE(opened);
            EXPECT_EQ((*opened)->entries.size(), 520u);
            break;
        }
        ASSERT_FALSE(opened) << "allowed " << allowed;
        EXPECT_EQ(opened.error(), Error::OutOfMemory) << "allowed " << allowed;
        // Stops the test if the count is wrong, since the next line indexes the cache.
        ASSERT_EQ(root.cache.size(), 1u) << "allowed " << allowed;
        EXPECT_TRUE(root.cache[0].archive->findEntry("ONE.TXT")) << "allowed " << allowed;
        Result<const DatArchive*> again = openArchiveCached(root, "b.dat");
        ASSERT_TRUE(again) << "allowed " << allowed;
        ASSERT_NE(*again, nullptr) << "allowed " << allowed;
        // entry519 is the last of the 520 entries, so finding it shows that the directory was read
        // to its end.
        EXPECT_TRUE((*again)->findEntry("entry519.txt")) << "allowed " << allowed;
        ++failures;
    }
    // Guards the loop itself: if the limit took no effect, the first pass would succeed and the
    // checks on failure would never run.
    EXPECT_GT(failures, 5);
}

// A package open and an entry read are boundaries too; a failed entry read
// leaves the package readable.
TEST(DataMemoryBoundaries, APackageOpenAndAnEntryReadTurnAFailedAllocationIntoOutOfMemory) {
    testing::TempDir dir;
    testing::writeHvpPackage(dir.file("p.hvp"), {{"halvren.mod", "name = p\n"}, {"src/a.hvs", std::string(300, 'a')}});
    // Counts the passes in which the open failed, so the check after the loop can show that more
    // than one allocation was tried.
    int openFailures = 0;
    for (long allowed = 0;; ++allowed) {
        Result<PackageArchive> package = Error::Unexpected;
        const bool failed = runFailingAfter(allowed, [&] { package = openPackageArchive(dir.path(), "p.hvp"); });
        if (!failed) {
            ASSERT_TRUE(package);
            EXPECT_EQ(package->entries.size(), 2u);
            break;
        }
        ASSERT_FALSE(package) << "allowed " << allowed;
        EXPECT_EQ(package.error(), Error::OutOfMemory) << "allowed " << allowed;
        ++openFailures;
    }
    EXPECT_GT(openFailures, 2);

    Result<PackageArchive> package = openPackageArchive(dir.path(), "p.hvp");
    ASSERT_TRUE(package);
    const PackageArchiveEntry* entry = package->findEntry("src/a.hvs");
    ASSERT_NE(entry, nullptr);
    Result<std::string> bytes = Error::Unexpected;
    // With no allocation allowed the first one fails; the ASSERT also confirms that the read
    // allocates at all, which a 300-byte text makes certain.
    ASSERT_TRUE(runFailingAfter(0, [&] { bytes = readPackageEntry(*package, *entry); }));
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), Error::OutOfMemory);
    // Repeats the read with the same package and entry, which the failure must have left usable.
    bytes = readPackageEntry(*package, *entry);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::string(300, 'a'));
}

// A sound load that runs out of memory anywhere answers no sound (play goes on
// silent), logs the name, keeps the sounds loaded before, and is asked again
// next time rather than remembered as broken.
TEST(DataMemoryBoundaries, ASoundLoadThatRunsOutOfMemoryIsSilentAndNotRemembered) {
    // The expected log text is a warning, so warnings have to be let through.
    setLogLevel(LogLevel::warn);
    const std::vector<std::int16_t> secondSamples = {1, -2, 300, -4000, 5, 6, 7, 8};
    const std::map<std::string, std::string> files = {{"first", wavBytes({9, 9, 9})},
                                                      {"second.wav", wavBytes(secondSamples)}};
    // The source consists of two lookups, one that gives a sound's size and one that gives its
    // bytes. Both refer to the files map, which has to outlive the source.
    SoundSource source = makeSoundSource(
        [&](SoundArchive, std::string_view name) -> std::optional<std::uint64_t> {
            auto it = files.find(std::string(name));
            if (it == files.end()) return std::nullopt;
            return it->second.size();
        },
        [&](SoundArchive, std::string_view name) -> Result<std::string> {
            auto it = files.find(std::string(name));
            if (it == files.end()) return Error::NotFound;
            return it->second;
        });
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        // A new cache for each pass; otherwise the retry of the pass before would already have
        // loaded the second sound.
        SoundCache cache(source);
        const Sound* first = cache.getSound(SoundArchive::effects, "first", "");
        ASSERT_NE(first, nullptr);
        // Starts only after the first sound is loaded, so the text holds just what the limited
        // load logs.
        LogCapture log;
        const Sound* second = nullptr;
        const bool failed =
            runFailingAfter(allowed, [&] { second = cache.getSound(SoundArchive::effects, "second", ".wav"); });
        if (!failed) {
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->samples, secondSamples);
            break;
        }
        EXPECT_EQ(second, nullptr) << "allowed " << allowed;
        // Exactly one line is expected, naming the sound as it was requested, without the
        // extension.
        EXPECT_EQ(log.text(), "warning: sound second: OutOfMemory\n") << "allowed " << allowed;
        // The same pointer must come back, which shows that the earlier sound was kept and not
        // loaded anew. The capitals also check that the cache ignores case.
        EXPECT_EQ(cache.getSound(SoundArchive::effects, "FIRST", ""), first) << "allowed " << allowed;
        // The retry has no limit and must succeed; a cache that had marked the sound as broken
        // would return null here.
        const Sound* retried = cache.getSound(SoundArchive::effects, "second", ".wav");
        ASSERT_NE(retried, nullptr) << "allowed " << allowed;
        EXPECT_EQ(retried->samples, secondSamples) << "allowed " << allowed;
        ++failures;
    }
    EXPECT_GT(failures, 3);
}

// The sound source open over the two archives is a boundary of its own.
TEST(DataMemoryBoundaries, ASoundSourceOpenTurnsAFailedAllocationIntoOutOfMemory) {
    testing::TempDir dir;
    testing::writeDatArchive(dir.file("dat/common/sound.dat"), {{"a.wav", wavBytes({1, 2})}});
    testing::writeDatArchive(dir.file("dat/common/voice.dat"), {{"b.wav", wavBytes({3})}});
    // Built once outside the loop, so the path's allocation is not among those made to fail.
    const std::string datFolder = dir.file("dat");
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        Result<SoundSource> source = Error::Unexpected;
        const bool failed = runFailingAfter(allowed, [&] { source = openSoundSource(datFolder); });
        if (!failed) {
            ASSERT_TRUE(source);
            // findSound answers with the size in bytes, found here in the voice archive without
            // regard to case.
            EXPECT_EQ(source->findSound(SoundArchive::voice, "B.WAV"), wavBytes({3}).size());
            break;
        }
        ASSERT_FALSE(source) << "allowed " << allowed;
        EXPECT_EQ(source.error(), Error::OutOfMemory) << "allowed " << allowed;
        ++failures;
    }
    EXPECT_GT(failures, 5);
}

// A level open is a boundary, and so is each file read through its slots:
// out of memory is OutOfMemory, and the open source stays readable.
TEST(DataMemoryBoundaries, ALevelOpenAndItsFileReadsTurnAFailedAllocationIntoOutOfMemory) {
    testing::TempDir dir;
    testing::writeDatArchive(dir.file("dat/L/other.dat"), {{"a.cls", "level a"}});
    testing::writeDatArchive(dir.file("dat/L/sprite.dat"), {{"sprites\\a.spr", "s"}});
    testing::writeDatArchive(dir.file("dat/common/other.dat"), {{"classes\\c.cls", "common c"}});
    testing::writeDatArchive(dir.file("dat/common/lang.dat"), {});
    const std::string dat = dir.file("dat");
    int openFailures = 0;
    // Declared outside the loop because the source from the first successful pass is used for the
    // reads below.
    Result<DataSource> source = Error::Unexpected;
    for (long allowed = 0;; ++allowed) {
        const bool failed = runFailingAfter(allowed, [&] { source = openClassicDataSource(dat, "L"); });
        if (!failed) break;
        ASSERT_FALSE(source) << "allowed " << allowed;
        EXPECT_EQ(source.error(), Error::OutOfMemory) << "allowed " << allowed;
        ++openFailures;
    }
    ASSERT_TRUE(source);
    EXPECT_GT(openFailures, 5);
    EXPECT_EQ(source->spriteNames, std::vector<std::string>{"sprites\\a.spr"});

    int readFailures = 0;
    // All passes read from the one open source, so each pass also shows that the failures before
    // it left the source readable.
    for (long allowed = 0;; ++allowed) {
        Result<std::optional<std::string>> read = Error::Unexpected;
        const bool failed =
            runFailingAfter(allowed, [&] { read = source->readDataFile(source->state, "c.cls"); });
        // The file is only in the common archive, under classes, so a normal read goes past the
        // level's archive before it finds it.
        if (!failed) {
            ASSERT_TRUE(read);
            // An empty optional turns into an empty text here and fails the comparison instead of
            // being dereferenced.
            EXPECT_EQ(read->value_or(""), "common c");
            break;
        }
        ASSERT_FALSE(read) << "allowed " << allowed;
        EXPECT_EQ(read.error(), Error::OutOfMemory) << "allowed " << allowed;
        ++readFailures;
    }
    // One failing read is enough to show that the limit reached this slot.
    EXPECT_GT(readFailures, 0);
    // Only the successful open handed out a source, so there is one release.
    source->release(source->state);
}

}  // namespace
}  // namespace halvren::data
