/*
 * Tests the program-wide entity table, the making of its entries, and two folder helpers.
 * installEntityTable replaces the current table as a whole, keeps its own copy of the names and
 * moves the program generation on by one. The replaced names are not freed at once: their arena is
 * parked in programArenaRing, which later installs move along.
 */
#include "classic/entity_table.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "classic/arena_ring.h"
#include "classic/folder_names.h"
#include "base/program_state.h"
#include "support/folder_faults.h"
#include "support/temp_dir.h"

namespace halvren::classic {
namespace {

TEST(EntityTable, InstallCopiesNamesAndStartsAGeneration) {
    const std::uint64_t before = programGeneration();
    std::string name = "guard";
    // 0x0B is 1011 in binary; its low three bits, 011, give kind 3.
    const EntityInstall entries[] = {{name, 12, 1}, {"", 0, 0x0B}};
    ASSERT_TRUE(installEntityTable(entries).ok());
    name = "changed";
    const EntityTable& table = currentEntityTable();
    ASSERT_EQ(table.entities.size(), 2u);
    EXPECT_EQ(table.entities[0].name, "guard");
    EXPECT_EQ(table.entities[0].secondName, "");
    EXPECT_EQ(table.entities[0].classicId, 12u);
    EXPECT_EQ(table.entities[1].kind, 3);  // three bits
    EXPECT_EQ(programGeneration(), before + 1);

    ASSERT_TRUE(installEntityTable({}).ok());
    EXPECT_TRUE(currentEntityTable().entities.empty());
}

// Each install parks twice, its own arena and then the row caches' one, so
// a table's names outlive four more installs: eight parks.
TEST(EntityTable, OldNamesLiveForEightMoreParks) {
    const EntityInstall first[] = {{"kept", 1, 1}};
    ASSERT_TRUE(installEntityTable(first).ok());
    // A view into the first table's arena, not a copy, so the reads below touch the parked memory
    // itself.
    const std::string_view old = currentEntityTable().entities[0].name;
    const std::size_t slot = programArenaRing().slot();
    for (int i = 0; i < 4; ++i) {
        const EntityInstall other[] = {{"other", 2, 2}};
        ASSERT_TRUE(installEntityTable(other).ok());
        EXPECT_EQ(old, "kept");  // its arena is parked, not freed
    }
    EXPECT_EQ(programArenaRing().slot(), (slot + 8) % ArenaRing::kSlots);
}

TEST(EntityTable, MakeEntry) {
    // 0x0D is 1101 in binary, and its low three bits give group 5. With the last argument false
    // displayName stays empty; with true it is the script's file name without folder and
    // extension, so classes\cw_gun.s gives cw_gun.
    auto classic = makeEntityEntry(0x0D, "common/other.dat", "classes\\ft_guard.ss", "guard", 7u, "nameID=7", false);
    ASSERT_TRUE(classic.ok());
    EXPECT_EQ(classic->group, 5);
    EXPECT_EQ(classic->namePart, "guard");
    EXPECT_EQ(classic->displayName, "");
    EXPECT_EQ(classic->classicId, 7u);
    auto project = makeEntityEntry(1, "common/other.dat", "classes\\cw_gun.s", "gun", std::nullopt, "", true);
    ASSERT_TRUE(project.ok());
    EXPECT_EQ(project->displayName, "cw_gun");
}

TEST(FolderNames, SubfoldersOnly) {
    testing::TempDir dir;
    dir.write("b/x.dat", "");
    dir.write("a/y.dat", "");
    dir.write("file.txt", "");
    // b is made before a, yet the list must read a, b; file.txt is left out.
    auto names = listFolderNames(dir.path());
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(*names, (std::vector<std::string>{"a", "b"}));

    testing::TempDir files;
    files.write("only.txt", "");
    EXPECT_TRUE(listFolderNames(files.path())->empty());
    EXPECT_FALSE(listFolderNames(dir.file("missing")).ok());
    // A folder that cannot be read to its end gives the read's error.
    testing::failFolderReadAfter(1, EIO);
    EXPECT_EQ(listFolderNames(dir.path()).error(), Error::InputOutput);
}

TEST(FolderNames, OtherDatPath) {
    EXPECT_EQ(*otherDatPath("L1"), "L1/other.dat");
    // The suffix /other.dat has 10 characters: 246 + 10 = 256 still fits, while 247 + 10 = 257
    // gives NoSpaceLeft.
    EXPECT_TRUE(otherDatPath(std::string(246, 'a')).ok());
    EXPECT_EQ(otherDatPath(std::string(247, 'a')).error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::classic
