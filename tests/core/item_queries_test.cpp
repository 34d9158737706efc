// The item and hero queries: the int conversion, late interning, owner
// matching, stacking and the weapon order, the held totals, hidden weapons
// and the hover label's suffix.
#include "core/item_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "classic/classic_texts.h"
#include "classic/entity_table.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "script/runtime/item_places.h"
#include "support/native_rig.h"
#include "support/row_calls.h"
#include "world/state/view/game_ui_state.h"

namespace halvren::core {
namespace {

using script::ScriptValue;
using script::VarKind;
using world::state::ObjectKind;
using world::rigs::flo;
using world::rigs::num;
using world::rigs::txt;

// Builds heroes, items and weapons as script objects with just the variables the queries read.
// Objects are searched in the order they were made, so the order of the calls in a test is part of
// its setup.
class ItemQueries : public world::rigs::NativeRig {
protected:
    // The classic id defaults to 0, for tests where the hero's own id plays no part.
    ScriptObject& hero(std::string_view name, std::int32_t classicId = 0) {
        ScriptObject& made = make(name, ObjectKind::actor);
        var(made, "classic_id", num(classicId), VarKind::int_);
        return made;
    }
    // An item with the variables the lists read; kind -1 leaves `kind` out.
    ScriptObject& item(std::string_view name, std::string_view owner, std::int32_t place, std::int32_t classicId,
                       std::int32_t kind, std::int32_t count = 1, ObjectKind object = ObjectKind::item) {
        // The object kind and the `kind` variable are separate: the first tells a weapon from an
        // item, the second sorts items into ammunition, medicine and the rest.
        ScriptObject& made = make(name, object);
        var(made, "owner", txt(owner), VarKind::string);
        var(made, "place", num(place), VarKind::int_);
        var(made, "classic_id", num(classicId), VarKind::int_);
        if (kind != -1) var(made, "kind", num(kind), VarKind::int_);
        var(made, "count", num(count), VarKind::int_);
        return made;
    }
    ScriptObject& weapon(std::string_view name, std::string_view owner, std::int32_t classicId, std::int32_t ammo) {
        // Weapons go in the backpack with kind 0 and count 1. Their `ammo` variable holds the
        // classic id of the rounds they take, not an amount.
        ScriptObject& made = item(name, owner, script::runtime::kBackpackPlace, classicId, 0, 1, ObjectKind::weapon);
        var(made, "ammo", num(ammo), VarKind::int_);
        return made;
    }
    ObjectList objects() const { return world.runtime->objects; }
    // Writes each entry as "name:count " in list order, so one comparison checks order, stacking
    // and totals. Every entry, the last included, ends in a blank.
    static std::string names(std::span<const ItemListEntry> list) {
        std::string out;
        for (const ItemListEntry& entry : list) out += std::string(entry.object->name) + ":" + std::to_string(entry.count) + " ";
        return out;
    }
    // Replaces all rules with the rows in the text. The reset comes first so no earlier rows
    // remain, and the calls are parsed into the rules' own arena. Rows take effect at the final
    // install, after every call has been dispatched.
    static void loadRows(std::string_view text) {
        rules::resetRules();
        rules::setProjectMode(true);
        for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), text))
            ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
        ASSERT_TRUE(rules::installBuiltRows());
    }
};

TEST_F(ItemQueries, EveryValueKindReadsAsAnInt) {
    struct Case {
        const char* what;
        ScriptValue value;
        std::int32_t expected;
    };
    // Text that does not fit 32 bits reads 0, but a float that fits 64 bits is cut to its low 32.
    // Floats near 2^32 lie 512 apart, so the value used is 2^32 + 512, whose low 32 bits are 512.
    // 2^63 is one past the largest 64-bit integer and reads 0.
    const Case cases[] = {
        {"blanks around", txt(" 12 "), 12},
        {"underscore between digits", txt("1_000"), 1000},
        {"signed", txt("-7"), -7},
        {"trailing letter", txt("12a"), 0},
        {"past 32 bits", txt("99999999999"), 0},
        {"empty", txt(""), 0},
        {"a tab is not a blank", txt("\t5"), 0},
        {"float down", flo(3.9f), 3},
        {"negative float toward zero", flo(-3.9f), -3},
        {"2^63", flo(9223372036854775808.0f), 0},
        {"NaN", flo(std::numeric_limits<float>::quiet_NaN()), 0},
        {"2^32 + 5 cut to 32 bits", flo(4294967296.0f + 512.0f), 512},
        {"true", ScriptValue::ofBool(true), 1},
        {"false", ScriptValue::ofBool(false), 0},
        {"nil", ScriptValue::nil(), 0},
    };
    int at = 0;
    for (const Case& c : cases) {
        // A fresh object for each case keeps the values apart. The reader for `count` and the
        // general one by name must agree, and the name is asked in capitals to show that case is
        // ignored.
        ScriptObject& object = make("o" + std::to_string(at++), ObjectKind::item);
        var(object, "count", c.value, VarKind::any);
        EXPECT_EQ(countValue(object), c.expected) << c.what;
        EXPECT_EQ(intVariableByName(object, "COUNT"), c.expected) << c.what;
    }
    // A list reads 0 too.
    ScriptObject& listed = make("listed", ObjectKind::item);
    var(listed, "count", ScriptValue::ofList(nullptr, 0), VarKind::any);
    EXPECT_EQ(countValue(listed), 0);
    // The slot lookup tells a missing variable from one that holds 0: it returns null, where the
    // value readers answer 0.
    EXPECT_EQ(countSlot(make("bare", ObjectKind::item)), nullptr);
}

TEST_F(ItemQueries, KindFallsBackToTheDamageKind) {
    ScriptObject& both = make("both", ObjectKind::weapon);
    var(both, "kind", num(20), VarKind::int_);
    var(both, "damage_kind", num(6), VarKind::int_);
    ScriptObject& damageOnly = make("damage_only", ObjectKind::weapon);
    var(damageOnly, "damage_kind", num(6), VarKind::int_);
    ScriptObject& neither = make("neither", ObjectKind::weapon);
    // A `kind` that is present wins outright; the damage kind is read only in its absence, and
    // with neither the answer is 0.
    EXPECT_EQ(kindValue(both), 20);
    EXPECT_EQ(kindValue(damageOnly), 6);
    EXPECT_EQ(kindValue(neither), 0);
}

TEST_F(ItemQueries, ANameInternedLateIsFoundFromThenOn) {
    // No script interned "max_damage" in this process yet: the reader answers
    // 0 without remembering that, and finds the variable once it exists.
    if (script::lookupSymbol("max_damage")) GTEST_SKIP() << "max_damage interned before the test";
    ScriptObject& gun = make("gun", ObjectKind::weapon);
    EXPECT_EQ(maxDamageValue(gun), 0);
    EXPECT_FALSE(script::lookupSymbol("max_damage")) << "a reader must never intern";
    var(gun, "max_damage", num(40), VarKind::int_);
    EXPECT_EQ(maxDamageValue(gun), 40);
    // The position hint follows the variable to another object's index.
    ScriptObject& other = make("other", ObjectKind::weapon);
    // The padding moves max_damage one index further along than in gun. A reader that trusted the
    // remembered index would return the padding's 1 here. Asking gun again afterwards checks the
    // way back.
    var(other, "padding", num(1), VarKind::int_);
    var(other, "max_damage", txt(" 9 "), VarKind::any);
    EXPECT_EQ(maxDamageValue(other), 9);
    EXPECT_EQ(maxDamageValue(gun), 40);
}

TEST_F(ItemQueries, FindItemAtMatchesOwnersByFoldedAsciiAndNeverThePlaceZero) {
    // The order of creation matters: "blank" comes before both real matches, so a comparison that
    // trimmed the owner's name would return it first.
    ScriptObject& owner = hero("Hero");
    item("ground", "Hero", 0, 5, 0);
    item("blank", "Hero ", 11, 6, 0);  // the trailing blank keeps it apart
    // A spent (disabled) weapon still in hand is found: the weapon choice gives way from it.
    ScriptObject& gone = item("gone", "Hero", 11, 8, 0);
    gone.engine->disabled = 1;
    ScriptObject& held = item("held", "hERO", 11, 7, 0);
    EXPECT_EQ(findItemAt(objects(), owner, script::runtime::kHandPlace), &gone);
    // Once the first match is an actor it no longer counts as an item, and the search goes on to
    // "held", whose owner differs from the hero's name in case alone.
    gone.engine->kind = ObjectKind::actor;
    EXPECT_EQ(findItemAt(objects(), owner, script::runtime::kHandPlace), &held);
    // Hero does own an item at place 0, so the null shows that this place is refused and not
    // merely empty.
    EXPECT_EQ(findItemAt(objects(), owner, 0), nullptr);
    EXPECT_EQ(findItemAt(objects(), owner, script::runtime::kArmorPlace), nullptr);
    EXPECT_TRUE(sameOwner("Hero", "hERO"));
    EXPECT_FALSE(sameOwner("Hero ", "Hero"));
}

TEST_F(ItemQueries, StacksSumAmmunitionAndCountOtherItems) {
    ScriptObject& owner = hero("ann");
    // Kind 10 is ammunition and kind 20 medicine. The rounds add up to 5 + 7 = 12, while the pills
    // give 2 for two objects, not 3 + 9. Stacks form by classic id, and bob's 100 rounds must not
    // slip into ann's total.
    item("rounds_a", "ann", 1, 31, 10, 5);
    item("pills_a", "ann", 1, 40, 20, 3);
    item("rounds_b", "ann", 1, 31, 10, 7);
    item("pills_b", "ann", 1, 40, 20, 9);
    item("someone_elses", "bob", 1, 31, 10, 100);
    ItemListStorage storage;
    // Ammunition totals its counts, medicine counts objects; the first object stands for the stack.
    EXPECT_EQ(names(backpackItemsOf(objects(), owner, storage)), "rounds_a:12 pills_a:2 ");
    // Tab 1 leaves the ammunition out. The storage is used again here, which is fine because
    // names() has already turned the first list into a string.
    EXPECT_EQ(names(listTabItems(1, objects(), owner, storage)), "pills_a:2 ");
}

TEST_F(ItemQueries, TabZeroPutsEachWeaponBeforeItsAmmunition) {
    ScriptObject& owner = hero("ann");
    // The rounds are made in the opposite order to their weapons, so the expected pairs cannot
    // come from creation order. Rifle takes id 31 and pistol id 32. Weapons keep their own order,
    // each followed by its rounds.
    weapon("rifle", "ann", 1, 31);
    weapon("pistol", "ann", 2, 32);
    item("pistol_rounds", "ann", 1, 32, 10, 6);
    item("rifle_rounds", "ann", 1, 31, 10, 4);
    weapon("club", "ann", 3, 0);      // takes no ammunition
    weapon("sling", "ann", 4, -1);    // nor this
    // No weapon here takes id 33, so these rounds come after all the weapons instead of being
    // lost.
    item("stray_rounds", "ann", 1, 33, 10, 2);
    item("empty_rounds", "ann", 1, 34, 10, 0);  // in no list
    item("vest", "ann", 1, 50, 30);            // tab 1, never the short list
    item("pills", "ann", 1, 40, 20);
    ItemListStorage storage;
    EXPECT_EQ(names(listTabItems(0, objects(), owner, storage)),
              "rifle:1 rifle_rounds:4 pistol:1 pistol_rounds:6 club:1 sling:1 stray_rounds:2 ");
    // The short list is the content of tab 0 with the medicine after it; the vest shows up in tab
    // 1 alone.
    EXPECT_EQ(names(backpackItemsOf(objects(), owner, storage)),
              "rifle:1 rifle_rounds:4 pistol:1 pistol_rounds:6 club:1 sling:1 stray_rounds:2 pills:1 ");
    EXPECT_EQ(names(listTabItems(1, objects(), owner, storage)), "vest:1 pills:1 ");
}

TEST_F(ItemQueries, TabTwoTakesEveryOwnersOtherItems) {
    ScriptObject& owner = hero("ann");
    // The key has kind 0, as the weapons above do, but is made as an item, and so belongs to tab
    // 2. Kinds 7 and -5 land here too, so negative and unlisted numbers are not dropped.
    item("key", "ann", 1, 60, 0);
    item("map", "bob", 1, 61, 7);
    item("odd", "", 1, 62, -5);
    item("worn", "ann", 13, 63, 0);  // not in the backpack
    ItemListStorage storage;
    // The hero passed in does not filter this tab: bob's map and the ownerless object are listed
    // beside ann's key.
    EXPECT_EQ(names(listTabItems(2, objects(), owner, storage)), "key:1 map:1 odd:1 ");
}

TEST_F(ItemQueries, AFullListDropsNewStacksButKeepsStacking) {
    ScriptObject& owner = hero("ann");
    // Ids 1000 to 1511 fill all 512 entries with one stack each. Id 5000 would need a new entry
    // and is dropped, while 1511 matches the last stack and raises it from 1 to 1 + 9 = 10.
    for (std::int32_t id = 0; id < 512; ++id) item("i" + std::to_string(id), "ann", 1, 1000 + id, 10, 1);
    item("late_new", "ann", 1, 5000, 10, 1);
    item("late_stack", "ann", 1, 1511, 10, 9);
    ItemListStorage storage;
    const std::span<ItemListEntry> list = listTabItems(0, objects(), owner, storage);
    ASSERT_EQ(list.size(), 512u);
    EXPECT_EQ(list.back().object->name, "i511");
    EXPECT_EQ(list.back().count, 10);
    // orderWeaponsWithAmmo leaves a list above 512 entries alone.
    std::vector<ItemListEntry> big(513, list.front());
    big[0] = list.back();
    orderWeaponsWithAmmo(big);
    EXPECT_EQ(big[0].object->name, "i511");
}

TEST_F(ItemQueries, HeldTotalsAndTheEmptyOwner) {
    // With no objects at all the total is 0.
    EXPECT_EQ(countHeldItemsOf(objects(), "ann", 31), 0);
    // The counts are chosen so that each sum shows which objects went in: ann gets 5 + 7 = 12,
    // since owners match in any case. A stray 50000 from the other id would stand out at once.
    item("a", "ann", 1, 31, 10, 5);
    item("b", "ANN", 11, 31, 10, 7);  // any place counts
    item("c", "", 1, 31, 10, 20);
    ScriptObject& noOwner = make("d", ObjectKind::item);
    var(noOwner, "classic_id", num(31), VarKind::int_);
    var(noOwner, "count", num(300), VarKind::int_);
    ScriptObject& numbered = make("e", ObjectKind::item);
    var(numbered, "classic_id", num(31), VarKind::int_);
    // An owner that is a number and not text counts as no owner, like a missing variable or an
    // empty string.
    var(numbered, "owner", num(4), VarKind::int_);
    var(numbered, "count", num(4000), VarKind::int_);
    ScriptObject& uncounted = make("f", ObjectKind::item);
    var(uncounted, "classic_id", num(31), VarKind::int_);
    item("other_id", "ann", 1, 32, 10, 50000);
    EXPECT_EQ(countHeldItemsOf(objects(), "ann", 31), 12);
    // 20 + 300 + 4000 = 4320. The object without a count is matched as well but adds 0.
    EXPECT_EQ(countHeldItemsOf(objects(), "", 31), 4320);
}

TEST_F(ItemQueries, HiddenWeaponsByNumberAndByNameThroughTheEntityTable) {
    // One row mixes names and numbers. A name goes through the entity table to its classic id,
    // while 12 is used directly. The row applies to the hero with classic id 3, which is ann.
    loadRows("HiddenWeapons(hero = 3, weapons = [\"knife\", 12, \"sword\"]);\n");
    // Both names match "knife" when case is ignored, and the first entry decides: id 40 is hidden
    // and 41 stays visible.
    const classic::EntityInstall entries[] = {{"knife", 40, 2}, {"Knife", 41, 2}};
    ASSERT_TRUE(classic::installEntityTable(entries));
    ScriptObject& ann = hero("ann", 3);
    ScriptObject& bob = hero("bob", 4);
    struct Case {
        std::int32_t classicId;
        bool shownToAnn;
    };
    // "sword" is not in the table: it hides nothing (not every weapon of id 0).
    const Case cases[] = {{40, false}, {41, true}, {12, false}, {0, true}, {13, true}};
    for (const Case& c : cases) {
        ScriptObject& w = weapon("w" + std::to_string(c.classicId), "ann", c.classicId, 0);
        EXPECT_EQ(weaponShownFor(*world.runtime, ann, w), c.shownToAnn) << c.classicId;
        // Bob has id 4 and no row, so nothing is hidden from him, even though ann owns these
        // weapons. The hero asked about decides, not the owner.
        EXPECT_TRUE(weaponShownFor(*world.runtime, bob, w)) << c.classicId;
    }
}

TEST_F(ItemQueries, HeroDisplayInfoNamesAndPortraits) {
    classic::ClassicTextTable table;
    // Texts are indexed by classic id. Ann's id 3 has one, which becomes her label; bob's id 4 has
    // none, so his object name is used.
    table.texts[3] = "Annabel";
    classic::installClassicTexts(std::move(table));
    ScriptObject& ann = hero("ann", 3);
    var(ann, "portrait", txt("ann_face"), VarKind::string);
    ScriptObject& bob = hero("bob", 4);
    // An empty portrait counts as none, and the object's name takes its place.
    var(bob, "portrait", txt(""), VarKind::string);
    const HeroDisplayInfo annInfo = heroDisplayInfo(*world.runtime, ann);
    EXPECT_EQ(annInfo.label, "Annabel");
    EXPECT_EQ(annInfo.portrait, "ann_face");
    const HeroDisplayInfo bobInfo = heroDisplayInfo(*world.runtime, bob);
    EXPECT_EQ(bobInfo.label, "bob");
    EXPECT_EQ(bobInfo.portrait, "bob");
}

TEST_F(ItemQueries, ItemLabelsAndTheirSuffixes) {
    ScriptObject& ann = hero("ann");
    // Each entry starts with a weapon's classic id and then its level. Id 8 is listed twice on
    // purpose: the search stops at level 3 and never reaches 5.
    ann.engine->weaponSkills = {{7, 0, 0}, {8, 3, 0}, {8, 5, 0}};
    ScriptObject& unskilled = weapon("club", "ann", 7, 0);
    ScriptObject& skilled = weapon("axe", "ann", 8, 0);
    ScriptObject& strange = weapon("bow", "ann", 9, 0);
    ScriptObject& pills = item("pills", "ann", 1, 20, 20);
    var(pills, "hp", num(25), VarKind::int_);
    ScriptObject& key = item("key", "ann", 1, 21, 0);

    world::state::GameUiState ui;
    // A suffix is put there beforehand so that the check can tell "left alone" from "cleared".
    ui.hover_suffix.length = 3;
    ui.hover_suffix.bytes[0] = 'o';
    EXPECT_EQ(itemLabel(ui, ann, pills, nullptr), std::nullopt);
    EXPECT_EQ(ui.hover_suffix.length, 3) << "no table leaves the suffix alone";

    classic::ClassicTextTable texts;
    texts.texts[8] = "Battle axe";
    // Text 577 is the word written before a weapon's level. Text 576, the word after a medicine's
    // points, is left out so that the built-in "HP" is used.
    texts.texts[577] = "Level";
    struct Case {
        ScriptObject* item;
        const char* label;
        const char* suffix;
        std::array<std::uint8_t, 3> colour;
    };
    const Case cases[] = {
        {&unskilled, "club", "", {255, 255, 0}},         // level 0: no suffix
        {&skilled, "Battle axe", " Level3", {255, 255, 0}},  // the first entry of the id
        {&strange, "bow", " Level1", {255, 255, 0}},     // not in the list: level 1
        {&pills, "pills", " +25HP", {0, 255, 255}},      // no text 576: "HP"
        {&key, "key", "", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Cleared before each case, so a suffix left over from the case before cannot pass for a
        // new one.
        ui.hover_suffix = {};
        const std::optional<std::string_view> label = itemLabel(ui, ann, *c.item, &texts);
        ASSERT_TRUE(label) << c.label;
        EXPECT_EQ(*label, c.label);
        EXPECT_EQ(ui.hover_suffix.text(), c.suffix) << c.label;
        // The colour means something only beside a suffix, so it is not compared for the club and
        // the key.
        if (*c.suffix != '\0') {
            EXPECT_EQ(ui.hover_suffix.colour, c.colour) << c.label;
        }
    }
    // A suffix past 32 bytes is left empty.
    texts.texts[577] = std::string_view("a text far longer than the thirty-two bytes");
    EXPECT_TRUE(itemLabel(ui, ann, skilled, &texts));
    EXPECT_EQ(ui.hover_suffix.text(), "");
    EXPECT_EQ(textByIdIn(&texts, 8, "fallback"), "Battle axe");
    // A missing text and a missing table both give the caller's fallback, so callers need no null
    // check of their own.
    EXPECT_EQ(textByIdIn(&texts, 9, "fallback"), "fallback");
    EXPECT_EQ(textByIdIn(nullptr, 8, "fallback"), "fallback");
}

}  // namespace
}  // namespace halvren::core
