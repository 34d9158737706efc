/*
 * Checks how class files packed in game archives turn into the entity table. The first test covers
 * the pure helpers that sort an entry name into a group and map groups and ids to table values.
 * The others load whole folders of archives and read the results through the current table, texts
 * and edition language. Those three are shared state that outlasts a load, so each loading test
 * looks at them right after its own load, and the last one relies on them surviving a failed one.
 */
#include "classic/classic_entities.h"

#include <gtest/gtest.h>

#include "classic/classic_texts.h"
#include "base/log.h"
#include "classic/entity_table.h"
#include "support/dat_writer.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren::classic {
namespace {

using testing::writeDatArchive;

// The prefix picks the group and also decides which extension is accepted: ft_ needs .ss, cw_
// needs .s, and wp_ takes both. Matching ignores case but the name part keeps its spelling. Only
// the last extension is cut, so ft_a.b.ss gives a.b, and an empty name part or a subfolder is
// refused.
TEST(ClassicEntities, ClassEntryForms) {
    struct Case {
        const char* name;
        int group;  // -1: not a class
        const char* namePart;
    };
    const Case cases[] = {
        {"classes\\ft_guard.ss", 0, "guard"},
        {"CLASSES\\FT_GUARD.SS", 0, "GUARD"},
        {"classes\\ft_guard.s", -1, ""},
        {"classes\\cw_gun.s", 1, "gun"},
        {"classes\\cw_gun.ss", -1, ""},
        {"classes\\ca_med.s", 2, "med"},
        {"classes\\ci_key.s", 3, "key"},
        {"classes\\wp_knife.s", 4, "knife"},
        {"classes\\wp_knife.ss", 4, "knife"},
        {"classes\\wp_.s", -1, ""},
        {"classes\\ft_.ss", -1, ""},
        {"classes\\ft_a.b.ss", 0, "a.b"},
        {"other\\ft_guard.ss", -1, ""},
        {"classes\\sub\\ft_guard.ss", -1, ""},
    };
    for (const Case& c : cases) {
        const auto form = classEntryForm(c.name);
        if (c.group < 0) {
            EXPECT_FALSE(form.has_value()) << c.name;
        } else {
            ASSERT_TRUE(form.has_value()) << c.name;
            EXPECT_EQ(form->group, c.group) << c.name;
            EXPECT_EQ(form->namePart, c.namePart) << c.name;
        }
    }
    // A group past the known ones maps to kind 0. A missing id becomes 0, while the largest 32-bit
    // id passes through unchanged.
    EXPECT_EQ(entityKindOfGroup(0), 1);
    EXPECT_EQ(entityKindOfGroup(4), 2);
    EXPECT_EQ(entityKindOfGroup(5), 0);
    EXPECT_EQ(classicIdForTable(4294967295u), 4294967295u);
    EXPECT_EQ(classicIdForTable(std::nullopt), 0u);
}

TEST(ClassicEntities, SampleGameTable) {
    LogCapture capture;
    loadClassicTextsAndEntities(std::string(HALVREN_SAMPLE_GAME) + "/dat");
    EXPECT_FALSE(capture.contains("entities"));
    ASSERT_NE(currentClassicTexts(), nullptr);
    EXPECT_EQ(currentClassicTexts()->texts.at(1), "New game");
    EXPECT_EQ(editionLanguage(), 1);

    const classic::EntityTable& table = classic::currentEntityTable();
    // Ids and kinds are collected separately so that each whole sequence, order included, is
    // compared at once.
    std::vector<std::uint32_t> ids;
    std::vector<int> kinds;
    for (const classic::Entity& e : table.entities) {
        ids.push_back(e.classicId);
        kinds.push_back(e.kind);
        EXPECT_TRUE(e.name.empty());
    }
    // Classes in directory order, then the heroes archive by archive; the
    // common hero is scanned twice (once more through the folder list).
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{501, 601, 602, 701, 702, 1, 1, 501}));
    // Ids are not unique in the table: 501 appears as kind 1 from a class and again as kind 0 from
    // a hero, and hero 1 is listed twice.
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 2, 3, 3, 0, 0, 0}));
}

// Ids beyond a float's exact range reach the table unchanged.
TEST(ClassicEntities, LargeIdsReachTheTable) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    writeDatArchive(dat + "/common/lang.dat", {{"STRING.TAB", "5=five"}});
    writeDatArchive(dat + "/common/other.dat",
                    {{"classes\\ft_a.ss", "nameID = 123456789;"}, {"classes\\ft_b.ss", "nameID = \"4294967295\";"}});
    LogCapture capture;
    loadClassicTextsAndEntities(dat);
    const auto& entities = classic::currentEntityTable().entities;
    ASSERT_EQ(entities.size(), 2u);
    // A float would round this id to 123456792. The second id checks the quoted form at the top of
    // the 32-bit range.
    EXPECT_EQ(entities[0].classicId, 123456789u);
    EXPECT_EQ(entities[1].classicId, 4294967295u);
}

TEST(ClassicEntities, TextsAndFailures) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    writeDatArchive(dat + "/common/lang.dat", {{"STRING.TAB", "950=12abc\n5=five"}});
    // ft_a.ss has no id of its own and gets 3 from the file it includes. The name b.s has no group
    // prefix, so it adds no entity and the table ends with one.
    writeDatArchive(dat + "/common/other.dat", {{"classes\\ft_a.ss", "#include b.s"}, {"classes\\b.s", "nameID=3;"}});
    // A level folder without an archive must pass silently, which the empty log below confirms.
    dir.write("dat/level1/readme.txt", "no archive here");
    {
        // This capture ends with its block, before the second load sets up its own.
        LogCapture capture;
        loadClassicTextsAndEntities(dat);
        EXPECT_EQ(capture.text(), "");
        EXPECT_EQ(editionLanguage(), 12);
        EXPECT_EQ(currentClassicTexts()->texts.at(5), "five");
        ASSERT_EQ(classic::currentEntityTable().entities.size(), 1u);
        EXPECT_EQ(classic::currentEntityTable().entities[0].classicId, 3u);
    }
    // Without other.dat the table stays as it was and a warning names the error.
    testing::TempDir bare;
    writeDatArchive(bare.file("dat/common/lang.dat"), {{"other.txt", ""}});
    LogCapture capture;
    loadClassicTextsAndEntities(bare.file("dat"));
    EXPECT_TRUE(capture.contains("warning: entities: FileNotFound"));
    // The single entity is the one from the first load, so a failed load must not clear the table
    // before it has a new one.
    EXPECT_EQ(classic::currentEntityTable().entities.size(), 1u);
    EXPECT_EQ(editionLanguage(), 12);  // no string.tab: texts unchanged
}

}  // namespace
}  // namespace halvren::classic
