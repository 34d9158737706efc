/*
 * Checks rows about fighters, heroes and items from two sides: the number a bad row fails with,
 * and the fields a good row leaves behind. Row text is parsed into the fixture's arena and
 * gathered by its builder, and rows<T>() reads back the merged result. A later row with the same
 * key amends the earlier one, so the expected row counts are smaller than the number of texts
 * loaded. In the lists that load returns, -1 stands for an accepted row.
 */
#include "rules/rows/fighter_rows.h"
#include "rules/rows/row_kind.h"

#include "rules/rows/hero_rows.h"
#include "row_kinds_support.h"

namespace halvren::rules {
namespace {

using FighterHeroRows = testing_rows::RuleRowsTest;

// Enumerator values used here must start at 1, because a resistance with value n sets flag n - 1.
// A value of 0 would wrap round to a huge index. An empty set gives all flags clear.
ResistFlags flagsOf(std::initializer_list<Resistance> set) {
    ResistFlags flags{};
    for (Resistance r : set) flags[static_cast<std::size_t>(r) - 1] = true;
    return flags;
}

// A class field alone does not supply the key, so Resist with just fighter_class fails with 2, the
// same code as a missing field. Code 15 covers a value of the wrong sort, such as the bare word
// fire where a list or string is needed, while 16 is a resist entry that names no resistance.
// KillIcon without an icon fails here because no earlier row exists to take the icon from.
TEST_F(FighterHeroRows, Codes) {
    expectCodes({
        {"Resist(fighter = 110, resist = [fire, stone])", 16},
        {"Resist(fighter = 110, resist = [fire, 3])", 16},
        {"Resist(fighter = 110, resist = [\"\"])", 16},
        {"Resist(fighter = 110, resist = fire)", 15},
        {"Resist(fighter = 110, resist = \"fire, rock\")", 16},
        {"Resist(fighter_class = \"rat\", armor = 1)", 2},
        {"Resist()", 2},
        {"KillIcon(fighter = 125)", 2},
        {"KillIcon(fighter = 125, icon = cripple)", 15},
        {"Glow(fighter = 138, rgb = [1, 1])", 8},
        {"Glow(fighter = 138, size = \"big\")", 13},
        {"WdelayHero(hero_class = \"tavrish\")", 2},
        {"WdelayHero(hero = 24, extra = 1)", 1},
        {"IdleChatter(hero = 21)", 2},
        {"HiddenWeapons(hero = 29)", 2},
        {"HiddenWeapons(hero = 29, weapons = [1.5])", 13},
        {"HiddenWeapons(hero = 29, weapons = \"34; 98\")", 12},
        {"HiddenWeapons(hero = 29, weapons = 34)", 15},
        {"HiddenWeapons(hero = 29, weapons = [34], weapons_class = [3])", 15},
        {"HealBonus(healer = 24, hit = 5)", 2},
        {"Medicine(item = 83, kind = Calm)", 7},
        {"Medicine(item_class = \"pill\")", 2},
    });
}

// Words match without regard to case and several spellings share one flag: Gas and Poison both set
// gas, cold sets freeze, decoy sets attract. A string is split at commas, semicolons and white
// space with empty pieces dropped, so " ;, elect;;decoy  energy " yields three words. An empty
// string or list is valid and clears the flags.
TEST_F(FighterHeroRows, ResistWords) {
    struct Case {
        const char* row;
        ResistFlags flags;
    };
    const Case cases[] = {
        {"Resist(fighter = 110, resist = [fire, Gas, flame])",
         flagsOf({Resistance::fire, Resistance::gas, Resistance::flammable})},
        {"Resist(fighter = 110, resist = list(\"SHOCK\", attract, Poison, sleep))",
         flagsOf({Resistance::electricity, Resistance::attract, Resistance::gas, Resistance::tranq})},
        {"Resist(fighter = 110, resist = \"fire;gas,\\tcold\")",
         flagsOf({Resistance::fire, Resistance::gas, Resistance::freeze})},
        {"Resist(fighter = 110, resist = \" ;, elect;;decoy  energy \")",
         flagsOf({Resistance::electricity, Resistance::attract, Resistance::energy})},
        {"Resist(fighter = 110, resist = \"\")", flagsOf({})},
        {"Resist(fighter = 110, resist = [])", flagsOf({})},
    };
    for (const Case& c : cases) {
        RowError code = RowError::notAValue;
        auto row = parseRow<ResistRow>(halvren::testing::parseRowCall(arena, c.row), nullptr, code);
        // The assertion must stop the test here, since the next line dereferences the row.
        ASSERT_TRUE(row) << c.row << " code " << static_cast<int>(code);
        EXPECT_EQ(row->resist, c.flags) << c.row;
    }
}

// Four Resist rows end as two: both rows for 110 merge, and "rat" and "RAT" are the same key. A
// field left out of the later row keeps its earlier value, which is why armor becomes -3 while
// fire and gas stay.
TEST_F(FighterHeroRows, FighterAmends) {
    auto codes = load({
        "Resist(fighter = 110, armor = -2, resist = [fire, gas])",
        "Resist(fighter = 110, armor = -3)",
        "Resist(fighter = \"rat\", resist = [gas])",
        "Resist(fighter = \"RAT\", resist = [cold])",
        "KillIcon(fighter = 125, icon = \"cripple\")",
        "KillIcon(fighter = 125)",
        "Glow(fighter = 138)",
        "Glow(fighter = 139, size = 50)",
    });
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, -1}));
    auto resist = rows<ResistRow>();
    ASSERT_EQ(resist.size(), 2u);
    EXPECT_EQ(resist[0].armor, -3);
    EXPECT_EQ(resist[0].resist, flagsOf({Resistance::fire, Resistance::gas}));
    EXPECT_EQ(resist[1].resist, flagsOf({Resistance::freeze}));  // a written resist replaces the flags
    // The second KillIcon has no icon and is still accepted, because the row it amends already
    // holds one.
    EXPECT_EQ(rows<KillIconRow>()[0].icon, "cripple");
    auto glow = rows<GlowRow>();
    ASSERT_EQ(glow.size(), 2u);
    // Glow for 138 is written with a key alone, so the values checked below are the defaults. The
    // effect is compared with the first built-in row instead of being spelled out again.
    const GlowRow& builtin = builtinRows<GlowRow>()[0];
    EXPECT_EQ(glow[0].effect, builtin.effect);
    EXPECT_EQ(glow[0].links, "t1 t2 t3 t4 t5 t6");
    EXPECT_EQ(glow[0].size, 46.0f);
    EXPECT_EQ(glow[0].rgb.x, 0.5f);
    EXPECT_EQ(glow[0].rgb.y, 0.4f);
    EXPECT_EQ(glow[0].rgb.z, 1.0f);
    EXPECT_EQ(glow[1].size, 50.0f);
}

std::vector<std::int32_t> numbersOf(const ObjectList& list) { return {list.numbers.begin(), list.numbers.end()}; }
// The result holds views, so the text behind the list must outlive it.
std::vector<std::string_view> namesOf(const ObjectList& list) { return {list.names.begin(), list.names.end()}; }

// An ObjectList keeps numbers and names as parallel arrays, where entry i is either a number with
// an empty name or a name with number 0. [34, "rifle"] therefore becomes {34, 0} and {"",
// "rifle"}. A list of numbers alone leaves names empty instead of padding it. Field order matters:
// weapons written after weapons_class resets the names, while the other order keeps both.
TEST_F(FighterHeroRows, ObjectLists) {
    struct Case {
        const char* row;
        std::vector<std::int32_t> numbers;
        std::vector<std::string_view> names;
    };
    const Case cases[] = {
        {"HiddenWeapons(hero = 29, weapons = [34, \"rifle\"])", {34, 0}, {"", "rifle"}},
        {"HiddenWeapons(hero = 29, weapons = [34, 98])", {34, 98}, {}},
        {"HiddenWeapons(hero = 29, weapons = \"34, 98\")", {34, 98}, {}},
        {"HiddenWeapons(hero = 29, weapons = [])", {}, {}},
        // The names alone change: the shorter array is padded.
        {"HiddenWeapons(hero = 29, weapons = [34, 98, 7], weapons_class = [\"a\"])", {34, 98, 7}, {"a", "", ""}},
        {"HiddenWeapons(hero = 29, weapons = [34], weapons_class = [\"a\", \"b\"])", {34, 0}, {"a", "b"}},
        {"HiddenWeapons(hero = 29, weapons_class = [\"a\"], weapons = [5])", {5}, {}},
        {"Medicine(item = 1049, random = [1045, 1047])", {1045, 1047}, {}},
        {"Medicine(item = 1049, random_class = [\"x\", \"y\"])", {0, 0}, {"x", "y"}},
    };
    for (const Case& c : cases) {
        // Without the clear, the next row for hero 29 would amend the previous case's row and
        // inherit its arrays.
        builder.clear();
        ASSERT_EQ(load({c.row})[0], -1) << c.row;
        // The first letter of the text picks the row type, so a case for a third kind needs this
        // choice extended.
        const ObjectList& list = c.row[0] == 'H' ? rows<HiddenWeaponsRow>()[0].weapons : rows<MedicineRow>()[0].random;
        EXPECT_EQ(numbersOf(list), c.numbers) << c.row;
        EXPECT_EQ(namesOf(list), c.names) << c.row;
    }
}

// Rows that are incomplete alone can complete each other across fields: the two IdleChatter rows
// give dialog and anim in turn and leave one row holding both.
TEST_F(FighterHeroRows, HeroAndItemAmends) {
    auto codes = load({
        "WdelayHero(hero = 24)",
        "IdleChatter(hero = 21, dialog = \"idle.dlg\")",
        "IdleChatter(hero = 21, anim = \"medicine\")",
        "HiddenWeapons(hero = 29, weapons = [34, \"rifle\"])",
        "HiddenWeapons(hero = 29, weapons_class = [\"x\", \"y\", \"z\"])",
        "HealBonus(healer = 24, pct = 15)",
        "Medicine(item = 83)",
        "Medicine(item = 84, kind = \"calm\")",
    });
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(rows<WdelayHeroRow>()[0].hero.id, 24);
    EXPECT_TRUE(rows<WdelayHeroRow>()[0].hero.name.empty());
    auto chatter = rows<IdleChatterRow>();
    ASSERT_EQ(chatter.size(), 1u);
    EXPECT_EQ(chatter[0].dialog, "idle.dlg");
    EXPECT_EQ(chatter[0].anim, "medicine");
    auto hidden = rows<HiddenWeaponsRow>();
    ASSERT_EQ(hidden.size(), 1u);
    // The first row gives {34, 0} and {"", "rifle"}. The second replaces the names with three new
    // ones, and the numbers are padded with 0 to the same length.
    EXPECT_EQ(numbersOf(hidden[0].weapons), (std::vector<std::int32_t>{34, 0, 0}));
    EXPECT_EQ(namesOf(hidden[0].weapons), (std::vector<std::string_view>{"x", "y", "z"}));
    const HealBonusRow& bonus = rows<HealBonusRow>()[0];
    EXPECT_EQ(bonus.pct, 15);
    EXPECT_EQ(bonus.hit + bonus.damage + bonus.walk, 0);
    auto medicine = rows<MedicineRow>();
    ASSERT_EQ(medicine.size(), 2u);
    // Item 83 names no kind, so heal is the default.
    EXPECT_EQ(medicine[0].kind, MedicineKind::heal);
    EXPECT_TRUE(medicine[0].random.numbers.empty());
    EXPECT_EQ(medicine[1].kind, MedicineKind::calm);
}

}  // namespace
}  // namespace halvren::rules
