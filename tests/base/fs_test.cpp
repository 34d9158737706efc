/*
 * Exercises the file system helpers against real temporary folders: whole and positional reads,
 * atomic writes, listings, recursive walks, folder creation and path lookup that ignores case.
 * Failures are checked by their exact error value, since callers can tell a missing file from a
 * folder, a truncated read or an overlong path. Read errors that a healthy disk would not produce
 * are injected through the folder fault helper.
 */
#include "base/fs.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/folder_faults.h"
#include "support/temp_dir.h"

namespace halvren::fs {
namespace {

using testing::TempDir;

TEST(FileSystem, ReadLimitRefusesFilesThatReachIt) {
    TempDir dir;
    dir.write("four", "abcd");
    EXPECT_EQ(*readFile(dir.file("four"), 5), "abcd");
    // The limit is exclusive: four bytes pass with a limit of 5 and are refused with 4.
    EXPECT_EQ(readFile(dir.file("four"), 4).error(), Error::FileTooBig);
    EXPECT_EQ(readFile(dir.file("none")).error(), Error::FileNotFound);
    EXPECT_EQ(readFile(dir.path()).error(), Error::IsDir);
}

TEST(FileSystem, AtomicWriteReplacesAndLeavesNoTemporary) {
    TempDir dir;
    dir.write("cfg", "old");
    ASSERT_TRUE(writeFileAtomic(dir.file("cfg"), "new").ok());
    EXPECT_EQ(dir.read("cfg"), "new");
    EXPECT_FALSE(dir.exists("cfg.tmp"));
    // Here NoSpaceLeft means that the path does not fit the writer's buffer, not that the disk is
    // full.
    EXPECT_EQ(writeFileAtomic(std::string(597, 'a'), "x").error(), Error::NoSpaceLeft);
    // A failed write keeps the old file.
    dir.write("cfg.tmp/blocker", "");
    EXPECT_FALSE(writeFileAtomic(dir.file("cfg"), "lost").ok());
    EXPECT_EQ(dir.read("cfg"), "new");
}

TEST(FileSystem, ListingIsSortedAndTyped) {
    TempDir dir;
    dir.write("b.txt", "");
    dir.write("a/x", "");
    dir.write("C.txt", "");
    auto entries = listFolder(dir.path());
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries->size(), 3u);
    // Names sort by byte value, so the capital C (67) comes before a (97). The x inside a is not
    // listed, because a listing covers one level.
    EXPECT_EQ((*entries)[0].name, "C.txt");
    EXPECT_EQ((*entries)[1].name, "a");
    EXPECT_EQ((*entries)[1].kind, EntryKind::folder);
    EXPECT_EQ((*entries)[2].kind, EntryKind::file);
    EXPECT_EQ(listFolder(dir.file("missing")).error(), Error::FileNotFound);
}

// What a walk visits, "<depth> <path>" with "/" after folders, "!" after a
// folder beyond the depth limit.
std::vector<std::string> walked(const std::string& root, ListFailure onFailure, Status* status = nullptr) {
    std::vector<std::string> seen;
    Status result = walkFolder(
        root,
        [&seen](const WalkEntry& entry) {
            const bool folder = entry.kind == EntryKind::folder;
            seen.push_back(std::to_string(entry.depth) + " " + entry.path + (folder ? "/" : "") +
                           (entry.tooDeep ? "!" : ""));
            // The entry is recorded before the answer is given, so a skipped folder still appears
            // in the result while its contents do not.
            return entry.name == "skipped" ? WalkStep::skip : WalkStep::enter;
        },
        onFailure);
    if (status) *status = result;
    return seen;
}

TEST(FolderWalk, DepthFirstInNameOrderWithSkipsAndALimit) {
    TempDir dir;
    dir.write("b.txt", "");
    dir.write("a/x", "");
    dir.write("a/c/y", "");
    dir.write("skipped/z", "");
    std::string deep;
    // Runs one time more than the limit, so the innermost f has depth walkDepthLimit. It is
    // reported as too deep and not entered, which is why the file "never" is missing from the
    // expected list.
    for (int i = 0; i <= walkDepthLimit; ++i) deep += "f/";
    dir.write(deep + "never", "");
    std::vector<std::string> seen = walked(dir.path(), ListFailure::fail);
    std::vector<std::string> expected = {"0 a/", "1 a/c/", "2 a/c/y", "1 a/x", "0 b.txt"};
    std::string path;
    for (int depth = 0; depth <= walkDepthLimit; ++depth) {
        path += path.empty() ? "f" : "/f";
        expected.push_back(std::to_string(depth) + " " + path + "/" + (depth == walkDepthLimit ? "!" : ""));
    }
    expected.push_back("0 skipped/");  // its own entries are not visited
    EXPECT_EQ(seen, expected);
}

TEST(FolderWalk, AFolderThatCannotBeListedFailsOrIsPassedOver) {
    TempDir dir;
    Status status;
    EXPECT_TRUE(walked(dir.file("missing"), ListFailure::fail, &status).empty());
    EXPECT_EQ(status.error(), Error::FileNotFound);
    // The same missing root, now passed over: the walk visits nothing and still succeeds, so a
    // caller using skip cannot tell it from an empty folder.
    EXPECT_TRUE(walked(dir.file("missing"), ListFailure::skip, &status).empty());
    EXPECT_TRUE(status.ok());
}

TEST(FileSystem, CreateFoldersMakesParents) {
    TempDir dir;
    ASSERT_TRUE(createFolders(dir.file("a/b/c")).ok());
    EXPECT_TRUE(isFolder(dir.file("a/b/c")));
    // Folders that already exist count as success, but a file in the place of a parent does not.
    EXPECT_TRUE(createFolders(dir.file("a/b/c")).ok());
    dir.write("f", "");
    EXPECT_EQ(createFolders(dir.file("f/g")).error(), Error::NotDir);
}

TEST(ResolvePathNoCase, ComponentByComponent) {
    TempDir dir;
    dir.write("Dat/Common/Other.DAT", "");
    dir.write("dat2/x", "");
    struct Case {
        const char* relative;
        const char* resolved;  // null: FileNotFound
    };
    // Both slashes separate components and empty components are dropped, so "" and "//" mean the
    // root itself. The result is relative and spelled as on disk. Going on below a file, as in
    // dat2/x/y, is reported as FileNotFound, not NotDir.
    const Case cases[] = {
        {"dat/common/other.dat", "Dat/Common/Other.DAT"},
        {"DAT\\COMMON\\OTHER.dat", "Dat/Common/Other.DAT"},
        {"dat//common/", "Dat/Common"},
        {"", ""},
        {"//", ""},
        {"dat/missing", nullptr},
        {"dat2/x/y", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        auto r = resolvePathNoCase(dir.path(), c.relative);
        if (c.resolved) {
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(*r, c.resolved);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), Error::FileNotFound);
        }
    }
}

TEST(ResolvePathNoCase, ExactNameWinsAndLengthIsCapped) {
    TempDir dir;
    // Two names that differ only in case, so this needs a file system that distinguishes them.
    dir.write("A/f", "");
    dir.write("a/f", "");
    EXPECT_EQ(*resolvePathNoCase(dir.path(), "a/f"), "a/f");
    // The choice is made for each component: A matches exactly, while F has no exact match and
    // falls back to f.
    EXPECT_EQ(*resolvePathNoCase(dir.path(), "A/F"), "A/f");

    std::string name(200, 'n');
    dir.write(name + "/" + name + "/" + name, "");
    // Three names of 200 and two slashes make 602 characters. The path exists, so the error is
    // about the length of the whole path.
    EXPECT_EQ(resolvePathNoCase(dir.path(), name + "/" + name + "/" + name).error(), Error::NameTooLong);
}

TEST(ReadFile, PositionalReads) {
    TempDir dir;
    dir.write("f", "0123456789");
    auto file = ReadFile::open(dir.file("f"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->size(), 10u);
    char buffer[4];
    ASSERT_TRUE(file->readExactAt(6, buffer, 4).ok());
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // Only two bytes remain at offset 8, so an exact read of four fails, whereas the plain read at
    // the end below succeeds with 0 bytes.
    EXPECT_EQ(file->readExactAt(8, buffer, 4).error(), Error::Truncated);
    EXPECT_EQ(*file->readAt(10, buffer, 4), 0u);
}

// Listings come sorted whatever the file system's order, and a failed read is an error, not a short list.
TEST(FileSystem, FolderListingIsSortedAndReportsReadErrors) {
    TempDir dir;
    for (const char* name : {"c", "a", "b/x", "d"}) dir.write(name, "");
    auto entries = listFolder(dir.path());
    ASSERT_TRUE(entries.ok());
    std::vector<std::string> names;
    for (const FolderEntry& entry : *entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));

    // Fails the very first read and then one after two good reads, where the entries already
    // gathered must not be returned as a complete listing.
    for (int goodReads : {0, 2}) {
        testing::failFolderReadAfter(goodReads, EIO);
        auto failed = listFolder(dir.path());
        ASSERT_FALSE(failed.ok()) << goodReads;
        EXPECT_EQ(failed.error(), Error::InputOutput);
    }
    // The injected fault does not outlast the failed listing, so the same folder can be read
    // again.
    EXPECT_TRUE(listFolder(dir.path()).ok());
}

}  // namespace
}  // namespace halvren::fs
