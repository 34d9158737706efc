/*
 * Opens level data sources over small archives written to a temporary folder and checks what the
 * open lists and what the source's function slots return. Most tests write their archives through
 * Vardun, open them through Opened, and call a slot with the source's state pointer. Opened
 * changes the process-wide mods folders before the open, then releases the source and puts the
 * folders back when it goes out of scope. The last test covers the installable project opener,
 * which takes the place of the classic open while it is set.
 */
#include "data/level/classic_data_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "data/archive/game_folders.h"
#include "data/level/level_background.h"
#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/jpeg_fixture.h"
#include "support/level_fixtures.h"
#include "support/sparse_file.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::ArchiveFile;
using Archives = std::map<std::string, std::vector<ArchiveFile>>;

// The four archives a level needs, with the given entries added.
struct Vardun {
    // Tests declare the Vardun before the Opened, so the source is released before this folder
    // object is destroyed.
    testing::TempDir dir;
    explicit Vardun(Archives extra = {}) {
        Archives archives = {{"L/other.dat", {}}, {"L/sprite.dat", {}}, {"common/other.dat", {}},
                             {"common/lang.dat", {}}};
        // An extra entry replaces the empty list of one of the four archives, or adds an archive
        // for another folder such as M/other.dat.
        for (auto& [path, files] : extra) archives[path] = files;
        for (const auto& [path, files] : archives) testing::writeDatArchive(dir.file("dat/" + path), files);
    }
    std::string dat() const { return dir.file("dat"); }
};

// Opens and releases a data source around a test; the mods folders are
// restored afterwards.
struct Opened {
    // Member initialisers run before the constructor body, so this holds the folders as they were
    // before setModsFolders. With two Opened objects in one test, destruction in reverse order
    // undoes the changes one by one.
    ModsFolders savedMods = modsFolders();
    DataSource source;
    std::optional<Error> error;  // the open's, when it failed
    Opened(const Vardun& vardun, std::string_view level, ModsFolders mods = {}) {
        // Has to come before the open, which already lists the override files of the mods folders.
        setModsFolders(std::move(mods));
        Result<DataSource> opened = openClassicDataSource(vardun.dat(), level);
        // After a failed open the source stays default-made with a null release, so the destructor
        // has nothing to release.
        if (opened) source = std::move(opened).value();
        else error = opened.error();
    }
    ~Opened() {
        if (source.release) source.release(source.state);
        setModsFolders(savedMods);
    }
    void* state() const { return source.state; }
};

// Builds the 12-byte start of a sprite file, with the frame count in the last four bytes.
std::string sprHeader(std::uint32_t count) {
    std::string out = "spr1";
    testing::putU32(out, 0);
    testing::putU32(out, count);
    return out;
}

TEST(ClassicDataSource, OpenFailures) {
    struct Case {
        const char* what;
        const char* remove;  // relative to dat, or null
        std::string level;
        Error expected;
    };
    const std::vector<Case> cases = {
        {"no sprite.dat", "L/sprite.dat", "L", Error::FileNotFound},
        {"no other.dat", "L/other.dat", "L", Error::FileNotFound},
        {"no common other.dat", "common/other.dat", "L", Error::FileNotFound},
        {"no lang.dat", "common/lang.dat", "L", Error::FileNotFound},
        {"name too long", nullptr, std::string(247, 'l'), Error::NoSpaceLeft},
        {"name leaves the folder", nullptr, "../L", Error::BadPathName},
        {"name of two folders", nullptr, "common/..", Error::BadPathName},
    };
    for (const Case& c : cases) {
        // Each case gets its own set of archives, since the case may delete one of them.
        Vardun vardun;
        if (c.remove) {
            // The check on the result makes sure the archive existed, so that its removal is what
            // makes the open fail.
            ASSERT_EQ(std::remove(vardun.dir.file(std::string("dat/") + c.remove).c_str()), 0);
        }
        Opened opened(vardun, c.level);
        ASSERT_TRUE(opened.error.has_value()) << c.what;
        EXPECT_EQ(*opened.error, c.expected) << c.what;
        EXPECT_EQ(opened.source.release, nullptr) << c.what;
        EXPECT_EQ(opened.source.readDataFile, nullptr) << c.what;
    }
    Vardun damaged;
    // Five bytes are fewer than an archive header, so the file is found but reported as Truncated
    // rather than FileNotFound.
    damaged.dir.write("dat/L/sprite.dat", "short");
    Opened opened(damaged, "L");
    EXPECT_EQ(opened.error, Error::Truncated);
}

TEST(ClassicDataSource, NameLists) {
    Vardun vardun({{"L/sprite.dat", {{"background\\L.jpg", "j"}, {"sprites\\a.spr", "s"}}},
                   {"common/other.dat",
                    {{"gamestart\\intro.scr", "1"}, {"GAMESTART\\x", "2"}, {"gamestart\\", "3"}, {"classes\\c", "4"}}}});
    testing::TempDir mods;
    mods.write("game/L/walk.wm", "w");
    // Files in a subfolder of the level's mods folder must not appear among the override names.
    mods.write("game/L/sub/x", "folder");
    Opened opened(vardun, "L", {mods.file("game"), std::nullopt});
    ASSERT_FALSE(opened.error) << errorName(*opened.error);
    // Sprite names keep their folder and the order of the archive.
    EXPECT_EQ(opened.source.spriteNames, (std::vector<std::string>{"background\\L.jpg", "sprites\\a.spr"}));
    // The folder prefix is matched without regard to case and removed. An entry that is only the
    // prefix would leave an empty name and is dropped, and entries of other folders are not
    // listed.
    EXPECT_EQ(opened.source.gamestartNames, (std::vector<std::string>{"intro.scr", "x"}));
    EXPECT_EQ(opened.source.overrideNames, (std::vector<std::string>{"walk.wm"}));
    EXPECT_EQ(opened.source.qualifiedName, "");
    EXPECT_EQ(opened.source.stateAgain, opened.source.state);
    // A missing mods folder is no error.
    Opened without(vardun, "L", {mods.file("absent"), std::nullopt});
    EXPECT_FALSE(without.error);
    EXPECT_TRUE(without.source.overrideNames.empty());
}

TEST(ClassicDataSource, DataFilesByPriority) {
    // a.cls is in both the level archive and the common classes folder, and b.cls is in two common
    // folders, so the text that comes back tells which place was searched first.
    Vardun vardun({{"L/other.dat", {{"a.cls", "level a"}}},
                   {"common/other.dat",
                    {{"classes\\a.cls", "common a"}, {"gamestart\\b.cls", "gamestart b"}, {"scriptlets\\b.cls", "scr b"},
                     {"classes\\c.cls", "common c"}}}});
    Opened opened(vardun, "L");
    ASSERT_FALSE(opened.error);
    auto read = [&](std::string_view name) { return opened.source.readDataFile(opened.state(), name); };
    // The level's own archive wins over the common one, and the lookup ignores case.
    EXPECT_EQ(**read("A.CLS"), "level a");
    // The scriptlets folder wins although the gamestart entry stands earlier in the archive.
    EXPECT_EQ(**read("b.cls"), "scr b");
    EXPECT_EQ(**read("c.cls"), "common c");
    auto missing = read("none.cls");
    // A name found nowhere is a successful read with an empty optional, so callers can tell it
    // from a failed read.
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());
    // 120 characters are more than the 112 an archive entry name can hold; the answer is the same
    // as for an absent file.
    EXPECT_FALSE(read(std::string(120, 'n'))->has_value());
}

TEST(ClassicDataSource, DataFileReadErrorIsReturned) {
    Vardun vardun;
    // The data starts at 160, right after the 32-byte header and the single 128-byte record.
    testing::DatRecord record{32 + 128, 100, 0, "cut.cls"};
    std::string archive = testing::buildDatRaw(1, {record}, std::string(100, 'x'));
    vardun.dir.write("dat/L/other.dat", archive);
    Opened opened(vardun, "L");
    ASSERT_FALSE(opened.error);
    // Shorten the file after the open: the entry now runs past its end.
    vardun.dir.write("dat/L/other.dat", archive.substr(0, archive.size() - 50));
    auto read = opened.source.readDataFile(opened.state(), "cut.cls");
    // Half of the 100 bytes are gone. The open had to come first, because it refuses an entry that
    // runs past the file's end. The failure must come back as an error, not as the empty answer
    // for an absent name.
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), Error::Truncated);
}

TEST(ClassicDataSource, FindInLevelArchives) {
    Vardun vardun({{"L/other.dat", {{"own.txt", "L's"}}}, {"M/other.dat", {{"shared.txt", "M's"}}},
                   {"common/other.dat", {{"common.txt", "common's"}}}});
    // A damaged archive and a plain file among the level folders must not stop a search through
    // all folders.
    vardun.dir.write("dat/broken/other.dat", "short");
    vardun.dir.write("dat/loose.txt", "not a folder");
    Opened opened(vardun, "L");
    ASSERT_FALSE(opened.error);
    auto find = [&](std::optional<std::string_view> folder, std::string_view name) {
        return opened.source.findInLevelArchives(opened.state(), folder, name);
    };
    // Without a folder the search goes beyond the open level L and finds the file in M.
    EXPECT_EQ(**find(std::nullopt, "SHARED.TXT"), "M's");
    EXPECT_EQ(**find(std::nullopt, "common.txt"), "common's");
    EXPECT_EQ(**find(std::string_view("M"), "shared.txt"), "M's");
    // With a folder given only that folder counts: the name exists in M, but L does not have it.
    EXPECT_FALSE(find(std::string_view("L"), "shared.txt")->has_value());
    EXPECT_FALSE(find(std::string_view("broken"), "x")->has_value());
    // As a plain path this would lead back to the real M folder, which does hold the file, so the
    // empty answer shows that such a folder name is refused.
    EXPECT_FALSE(find(std::string_view("../dat/M"), "shared.txt")->has_value());
    EXPECT_FALSE(find(std::nullopt, "nowhere.txt")->has_value());
}

TEST(ClassicDataSource, VariablesFile) {
    Vardun vardun({{"common/other.dat", {{"variables\\guard.var", "hp  =  10\n\nword\r\na=b=c\n"}}}});
    Opened opened(vardun, "L");
    ASSERT_FALSE(opened.error);
    auto pairs = opened.source.readVariablesFile(opened.state(), "GUARD");
    ASSERT_TRUE(pairs.ok());
    // Four lines give two pairs: the blank line and the line without an equals sign are skipped.
    // Spaces around key and value are trimmed, and only the first equals sign splits, so a=b=c has
    // the value b=c.
    ASSERT_EQ(pairs->size(), 2u);
    EXPECT_EQ((*pairs)[0].key, "hp");
    EXPECT_EQ((*pairs)[0].value, "10");
    EXPECT_EQ((*pairs)[1].key, "a");
    EXPECT_EQ((*pairs)[1].value, "b=c");
    // No file gives an empty list, while a name too long to build a path from is an error.
    EXPECT_TRUE(opened.source.readVariablesFile(opened.state(), "nobody")->empty());
    EXPECT_EQ(opened.source.readVariablesFile(opened.state(), std::string(100, 'n')).error(), Error::NoSpaceLeft);
}

TEST(ClassicDataSource, SpriteFrameCounts) {
    Vardun vardun({{"L/sprite.dat",
                    {{"seven.spr", sprHeader(7) + "frames"}, {"huge.spr", sprHeader(3000000000u)},
                     {"short.spr", sprHeader(7).substr(0, 10)}, {"other.spr", "spr2" + sprHeader(7)}}}});
    Opened opened(vardun, "L");
    ASSERT_FALSE(opened.error);
    // Names are given without extension; the slot finds the entry with .spr added.
    auto count = [&](std::string_view name) { return opened.source.spriteFrameCount(opened.state(), name); };
    EXPECT_EQ(count("seven"), 7u);
    // A count of 3000000000 is capped at 2147483647, the largest signed 32-bit value.
    EXPECT_EQ(count("huge"), 2147483647u);
    // A header cut to 10 of its 12 bytes, a wrong magic and an absent file all count as 0 frames.
    EXPECT_EQ(count("short"), 0u);
    EXPECT_EQ(count("other"), 0u);
    EXPECT_EQ(count("missing"), 0u);
}

TEST(ClassicDataSource, BackgroundSize) {
    // Without tiles this is only the 20-byte header, which is enough to give the size. Cutting it
    // to 19 bytes below makes it one byte too short.
    const std::string bkg = testing::writeBackground(64, 48, {});
    const std::string jpg = testing::writeJpeg(20, 10, std::vector<std::uint8_t>(20 * 10 * 3, 128));
    struct Case {
        const char* what;
        std::vector<ArchiveFile> sprite;
        BackgroundSize expected;
    };
    const std::vector<Case> cases = {
        {"bkg header wins", {{"background\\L.jpg", jpg}, {"background\\L.bkg", bkg}}, {64, 48, true}},
        {"jpg alone", {{"background\\L.jpg", jpg}}, {20, 10, true}},
        {"short bkg: jpg not tried", {{"background\\L.bkg", bkg.substr(0, 19)}, {"background\\L.jpg", jpg}}, {}},
        {"broken jpg", {{"background\\L.jpg", "not a picture"}}, {}},
        {"neither", {}, {}},
    };
    for (const Case& c : cases) {
        Vardun vardun({{"L/sprite.dat", c.sprite}});
        Opened opened(vardun, "L");
        ASSERT_FALSE(opened.error) << c.what;
        // The .bkg entry is preferred even when the .jpg stands first in the archive. Once a .bkg
        // exists its failure is final: the short one gives no size although a good .jpg is there.
        // An empty expected value means not found, with both sides 0.
        BackgroundSize size = opened.source.backgroundSize(opened.state());
        EXPECT_EQ(size.found, c.expected.found) << c.what;
        EXPECT_EQ(size.width, c.expected.width) << c.what;
        EXPECT_EQ(size.height, c.expected.height) << c.what;
    }
}

TEST(ClassicDataSource, BackgroundPictureTooBigIsNotRead) {
    Vardun vardun;
    // A 2 GiB picture entry in a sparse level archive.
    const std::uint32_t size = 0x80000000u;
    // The directory is valid and the file really has the claimed length, so the open succeeds and
    // only the size request meets the huge entry.
    const std::string head = testing::buildDatRaw(1, {{160, size, 0, "background\\L.jpg"}});
    testing::writeSparseFile(vardun.dat() + "/L/sprite.dat", head, 160 + std::uint64_t{size});
    Opened opened(vardun, "L");
    ASSERT_FALSE(opened.error);
    BackgroundSize found;
    const std::uint64_t grown = testing::peakMemoryGrowth([&] { found = opened.source.backgroundSize(opened.state()); });
    EXPECT_FALSE(found.found);
    // The limit is 256 MiB, an eighth of the entry, so loading the picture into memory would
    // exceed it.
    EXPECT_LT(grown, std::uint64_t{256} << 20);
}

TEST(ClassicDataSource, OverrideFileSlot) {
    Vardun vardun;
    testing::TempDir mods;
    mods.write("user/L/walk.wm", "loose walk");
    mods.write("secret", "outside");
    // The file lies under the second mods folder, in a subfolder named after the level, and is
    // found without regard to case.
    Opened opened(vardun, "L", {std::nullopt, mods.file("user")});
    ASSERT_FALSE(opened.error);
    auto loose = opened.source.readOverrideFile(opened.state(), "WALK.WM");
    ASSERT_TRUE(loose) << errorName(loose.error());
    EXPECT_EQ(*loose, "loose walk");
    auto outside = opened.source.readOverrideFile(opened.state(), "../secret");
    ASSERT_FALSE(outside);
    // A name that climbs out of the folder gets its own error and is not reported as an absent
    // file.
    EXPECT_EQ(outside.error(), Error::BadPathName);
    auto missing = opened.source.readOverrideFile(opened.state(), "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::FileNotFound);
}

TEST(ClassicDataSource, ScriptletsAndDialogues) {
    Vardun vardun({{"common/other.dat",
                    {{"scriptlets\\INTRO.scr", "PLACEHEROES();\nWALKTO(hero, 12.5)\n"},
                     {"scriptlets\\intro.PTS", "door, 10, 20\n"},
                     {"scriptlets\\broken.scr", "X)Y(1\n"}}},
                   {"common/lang.dat", {{"INTRO.DLG", "A:\nhello\n"}}}});
    Opened opened(vardun, "L");
    ASSERT_FALSE(opened.error);
    // One name brings together two entries, commands from the .scr and points from the .pts,
    // although both differ from it in case.
    auto scriptlet = opened.source.sceneScripts(opened.state(), "Intro");
    ASSERT_TRUE(scriptlet.ok()) << errorName(scriptlet.error());
    ASSERT_EQ(scriptlet->commands.size(), 2u);
    EXPECT_EQ(scriptlet->commands[1].word, "WALKTO");
    EXPECT_EQ(scriptlet->commands[1].line, 2u);
    ASSERT_EQ(scriptlet->points.size(), 1u);
    EXPECT_EQ(scriptlet->points[0].y, 20.0f);
    EXPECT_FALSE(scriptlet->disabled);
    // An absent scriptlet, one that does not parse and a name too long each give a different
    // error, unlike readDataFile, where an absent file is a plain empty answer.
    EXPECT_EQ(opened.source.sceneScripts(opened.state(), "none").error(), Error::NotFound);
    EXPECT_EQ(opened.source.sceneScripts(opened.state(), "broken").error(), Error::BadSyntax);
    EXPECT_EQ(opened.source.sceneScripts(opened.state(), std::string(100, 'n')).error(), Error::NoSpaceLeft);

    auto dialogue = opened.source.dialog(opened.state(), "intro", 0);
    ASSERT_TRUE(dialogue.ok());
    ASSERT_EQ(dialogue->size(), 1u);
    EXPECT_EQ((*dialogue)[0].who, "A");
    // The dialogue text names no voice file; the name is formed from the requested dialogue, in
    // lower case although the entry is INTRO.DLG.
    EXPECT_EQ((*dialogue)[0].voice, "intro_xx_00.wav");
    EXPECT_EQ(opened.source.dialog(opened.state(), "nobody", 0).error(), Error::NotFound);
}

// Answers in place of a real project opener. Its source has no state and a null release, so the
// test has nothing to release for it.
Result<DataSource> fakeProjectSource(std::string_view level) {
    if (level == "missing") return Error::NoSuchLevel;
    DataSource source;
    source.qualifiedName = "level game::" + std::string(level);
    return source;
}

TEST(ClassicDataSource, ForwardsToTheInstalledProjectOpener) {
    Vardun vardun;
    installProjectDataSourceOpener(fakeProjectSource);
    Result<DataSource> project = openClassicDataSource(vardun.dat(), "L");
    Result<DataSource> missing = openClassicDataSource(vardun.dat(), "missing");
    // The opener is process-wide and has to be removed before the first ASSERT. A failing ASSERT
    // leaves the test at once, and later tests would then open the fake source.
    installProjectDataSourceOpener(nullptr);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->qualifiedName, "level game::L");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::NoSuchLevel);

    // With the opener gone, the same call reads the archives again.
    auto classicOpened = openClassicDataSource(vardun.dat(), "L");
    ASSERT_TRUE(classicOpened) << errorName(classicOpened.error());
    DataSource classic = *classicOpened;
    EXPECT_EQ(classic.qualifiedName, "");
    // This test does not use Opened, so the source is released by hand, once, although two copies
    // of it exist.
    classic.release(classic.state);
}

}  // namespace
}  // namespace halvren::data
