/*
 * Tests the translation of classic field names into engine names. Host groups form a tree under
 * object, and ClassicNameTable holds rows of group, classic name and engine name.
 * translateClassicName looks a name up for a group and the groups above it, without regard to
 * case, and gives the name back as written when no row fits.
 */
#include "classic/field_names.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace halvren::classic {
namespace {

using G = ClassicHostGroup;

TEST(ClassicFieldNames, GroupsAndDepths) {
    const struct {
        G group;
        // Empty for object alone, the root. The depth counts the steps up to it: weapon to item to
        // object gives 2.
        std::optional<G> parent;
        int depth;
        const char* word;
    } cases[] = {
        {G::object, std::nullopt, 0, "object"}, {G::level, G::object, 1, "level"},
        {G::battle, G::level, 2, "battle"},     {G::actor, G::object, 1, "actor"},
        {G::fighter, G::actor, 2, "fighter"},   {G::item, G::object, 1, "item"},
        {G::weapon, G::item, 2, "weapon"},      {G::area, G::object, 1, "area"},
        {G::anim, G::object, 1, "anim"},        {G::active_anim, G::anim, 2, "active_anim"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parentGroup(c.group), c.parent) << c.word;
        EXPECT_EQ(groupDepth(c.group), c.depth) << c.word;
        EXPECT_EQ(groupWord(c.group), c.word);
    }
}

TEST(ClassicFieldNames, TableShape) {
    // The positions checked below pin the order of the rows as well as their number; 95 is the
    // last index of 96.
    ASSERT_EQ(ClassicNameTable.size(), 96u);
    EXPECT_EQ(ClassicNameTable[0].classicName, "nameID");
    EXPECT_EQ(ClassicNameTable[5].engineName, "near_plane");
    EXPECT_EQ(ClassicNameTable[58].classicName, "radius");
    EXPECT_EQ(ClassicNameTable[95].engineName, "examine_hidden");
    // Groups come in one run each, and no group repeats a Vardun name.
    std::set<std::pair<int, std::string>> seen;
    for (const ClassicNameRow& row : ClassicNameTable) {
        EXPECT_FALSE(row.engineName.empty());
        // insert reports false for a pair of group and name that is already in the set, which is
        // how a repeated row shows.
        EXPECT_TRUE(seen.insert({static_cast<int>(row.group), std::string(row.classicName)}).second) << row.classicName;
    }
}

TEST(ClassicFieldNames, TranslationFollowsTheGroupChain) {
    // The nearest group wins: type is damage_kind for a weapon but kind for an item. A child's
    // rows do not serve its parent, so xSize is grid_columns for battle and stays xSize for level.
    // Without a group nameID and funcID2 still translate, while viewX does not. The whole name
    // must match, so nameID2 and this.nameID come back unchanged.
    const struct {
        std::optional<G> group;
        const char* name;
        const char* expected;
    } cases[] = {
        {G::fighter, "prFire", "resist_fire"},
        {G::fighter, "sex", "gender"},
        {G::fighter, "nameID", "classic_id"},
        {G::fighter, "radius", "radius"},
        {G::fighter, "classType", "battle_class"},
        {G::fighter, "spriteFile", "portrait"},
        {G::weapon, "type", "damage_kind"},
        {G::weapon, "classType", "class"},
        {G::weapon, "spriteFile", "icon"},
        {G::weapon, "prFlam", "resist_flammable"},
        {G::weapon, "funcID3", "action3"},
        {G::item, "type", "kind"},
        {G::level, "type", "type"},
        {G::battle, "xSize", "grid_columns"},
        {G::battle, "frontPlane", "near_plane"},
        {G::level, "xSize", "xSize"},
        {G::active_anim, "unistate", "one_shot"},
        {G::active_anim, "spriteFile", "sprite"},
        {G::anim, "unistate", "unistate"},
        {G::area, "noHint", "hint_hidden"},
        {std::nullopt, "funcID2", "action2"},
        {std::nullopt, "viewX", "viewX"},
        {G::object, "NAMEID", "classic_id"},
        {std::nullopt, "nameid", "classic_id"},
        {std::nullopt, "NameID", "classic_id"},
        {std::nullopt, "nameID2", "nameID2"},
        {std::nullopt, "this.nameID", "this.nameID"},
        {std::nullopt, "name", "name"},
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(translateClassicName(c.group, c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace halvren::classic
