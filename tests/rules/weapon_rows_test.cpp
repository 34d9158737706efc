/*
 * Checks how weapon and pattern rows are parsed, merged and stored. Rows are loaded in order
 * through the shared fixture, whose codes are -1 for success or the error's number, and rows with
 * the same key end up as one. PatternTexts and PatternInt8 go below that level and test the small
 * text language inside the rays and effects strings, down to single numbers.
 */
#include "rules/rows/row_kind.h"
#include "rules/rows/weapon_rows.h"

#include "rules/rows/pattern_row.h"
#include "row_kinds_support.h"

namespace halvren::rules {
namespace {

using WeaponRows = testing_rows::RuleRowsTest;

TEST_F(WeaponRows, Codes) {
    // A class name must be quoted, so the bare word pistol gives 15, while effect words are
    // matched exactly and Sleep gives 7. SkillIcon(weapon = 49) fails with 2 here for want of an
    // icon; WeaponObjectKinds accepts the same text after a row that supplied one.
    expectCodes({
        {"WeaponClass(name = \"pistol\", effect = Sleep)", 7},
        {"WeaponClass(name = \"pistol\", effect = poison)", 7},
        {"WeaponClass(name = \"pistol\", effects = burn)", 14},
        {"WeaponClass(name = \"pistol\", effects = [burn, 3])", 15},
        {"WeaponClass(name = \"pistol\", kind = fire)", 7},
        {"WeaponClass(name = pistol)", 15},
        {"WeaponClass(recharge = 2)", 2},
        {"WeaponClass()", 2},
        {"WeaponFlags(weapon_class = \"shocker\", shock = true)", 2},
        {"WeaponFlags(weapon = 46, sparks = \"yes\")", 13},
        {"SkillIcon(weapon = 49)", 2},
        {"WeaponSound(weapon = 49)", 2},
        {"FxAs(sound = \"x\")", 2},
        {"FxAs(weapon = 1, as = \"x\")", 13},
    });
}

TEST_F(WeaponRows, WeaponClassFields) {
    // The second row has no name and fails without disturbing the others. Names are compared with
    // case, so Pistol starts a row of its own, and the last row finds pistol and changes its
    // recharge alone.
    auto codes = load({
        "WeaponClass(name = \"pistol\", effect = sleep, effects = [burn, \"gas\"], kind = napalm, classic_id = 1)",
        "WeaponClass(recharge = 2)",
        "WeaponClass(name = \"Pistol\", effects = list())",
        "WeaponClass(name = \"pistol\", recharge = 3)",
    });
    EXPECT_EQ(codes, (std::vector<int>{-1, 2, -1, -1}));
    // The this-> is needed: without it, rows would name the variable being declared, not the
    // fixture's method.
    auto rows = this->rows<WeaponClassRow>();
    ASSERT_EQ(rows.size(), 2u);
    const WeaponClassRow& pistol = rows[0];
    // A separate flag tells whether an effect was given; the number by itself is not enough to
    // know.
    EXPECT_TRUE(pistol.hasEffect);
    EXPECT_EQ(pistol.effect, 6);
    ASSERT_EQ(pistol.effects.count, 2u);
    EXPECT_EQ(pistol.effects[0], 1);
    EXPECT_EQ(pistol.effects[1], 3);
    // The list lives in the arena, so the arena must outlive the rows that point to it.
    EXPECT_TRUE(arena.owns(pistol.effects.data));
    EXPECT_EQ(pistol.kind, WeaponClassKind::napalm);
    EXPECT_EQ(pistol.recharge, 3);
    EXPECT_EQ(pistol.classicId, 1);
    EXPECT_EQ(rows[1].name, "Pistol");
    EXPECT_TRUE(rows[1].effects.empty());
    EXPECT_FALSE(rows[1].hasEffect);
}

TEST_F(WeaponRows, WeaponObjectKinds) {
    // Both flag rows name weapon 52 and merge, so shock from the first and sparks from the second
    // are both set. The second SkillIcon keeps the icon it does not mention. FxAs needs no more
    // than a weapon.
    auto codes = load({
        "WeaponFlags(weapon = 52, weapon_class = \"shocker\", shock = true)",
        "WeaponFlags(weapon = 52, weapon_class = \"shocker\", sparks = 1)",
        "SkillIcon(weapon = 49, icon = \"pistolet\")",
        "SkillIcon(weapon = 49)",
        "FxAs(weapon = 7)",
    });
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, -1, -1, -1}));
    auto flags = this->rows<WeaponFlagsRow>();
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].weapon.id, 52);
    EXPECT_EQ(flags[0].weapon.name, "shocker");
    EXPECT_TRUE(flags[0].shock && flags[0].sparks);
    auto icons = this->rows<SkillIconRow>();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon, "pistolet");
    auto fx = this->rows<FxAsRow>();
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_TRUE(fx[0].sound.empty());
    EXPECT_EQ(fx[0].as + fx[0].flash + fx[0].launch + fx[0].hit, 0);
}

struct StepText {
    std::int8_t dx, dy;
    char kind;
    std::uint8_t group, pct;
};

TEST_F(WeaponRows, PatternTexts) {
    struct Case {
        const char* row;
        int code;
        // Failing cases leave both vectors empty. A case that parses must list patternZoneCount
        // sizes, because the loop below indexes zoneSizes that far.
        std::vector<StepText> steps;
        std::vector<std::size_t> zoneSizes;
    };
    // Whitespace separates steps and commas separate fields; fields past the needed ones are
    // ignored, so the step ending in 0,extra passes with a pct of 0. Offsets run from -128 to 127,
    // group and pct up to 255, which is why 128 and 256 fail. Underscores count between digits
    // only: 1_00 is 100, but _1 and 1_ give 21. A bar starts the next zone, and a fifth zone is an
    // error.
    const std::vector<Case> cases = {
        {"Pattern(rays = \"1,0,s,0,100 2,0,c,0,75\")", -1, {{1, 0, 's', 0, 100}, {2, 0, 'c', 0, 75}}, {0, 0, 0, 0}},
        {"Pattern(rays = \"  1,0,s,0,100\t\t2,0,c,0,75\r\\n\r \")", -1, {{1, 0, 's', 0, 100}, {2, 0, 'c', 0, 75}}, {0, 0, 0, 0}},
        {"Pattern(rays = \"+1,-0,s,+0,1_00 -128,127,y,255,0,extra\")", -1,
         {{1, 0, 's', 0, 100}, {-128, 127, 'y', 255, 0}}, {0, 0, 0, 0}},
        {"Pattern(rays = \"\")", -1, {}, {0, 0, 0, 0}},
        {"Pattern(rays = \"1,0,S,0,100\")", 21, {}, {}},
        {"Pattern(rays = \"1,0,sc,0,100\")", 21, {}, {}},
        {"Pattern(rays = \"1,0,s,0,256\")", 21, {}, {}},
        {"Pattern(rays = \"1,0,s,-1,100\")", 21, {}, {}},
        {"Pattern(rays = \"1,0,s,0\")", 21, {}, {}},
        {"Pattern(rays = \"128,0,s,0,100\")", 21, {}, {}},
        {"Pattern(rays = \"_1,0,s,0,100\")", 21, {}, {}},
        {"Pattern(rays = \"1_,0,s,0,100\")", 21, {}, {}},
        {"Pattern(rays = \"+_1,0,s,0,100\")", 21, {}, {}},
        {"Pattern(rays = [\"1,0,s,0,100\"])", 15, {}, {}},
        {"Pattern(rays = word)", 15, {}, {}},
        {"Pattern(effects = \"0,0|1,0 2,0\")", -1, {}, {1, 2, 0, 0}},
        {"Pattern(effects = \"|\")", -1, {}, {0, 0, 0, 0}},
        {"Pattern(effects = \"||| 1,1\")", -1, {}, {0, 0, 0, 1}},
        {"Pattern(effects = \"1,2,3\")", -1, {}, {1, 0, 0, 0}},
        {"Pattern(effects = \"0,0|0,0|0,0|0,0|0,0\")", 21, {}, {}},
        {"Pattern(effects = \"5\")", 21, {}, {}},
        {"Pattern(effects = \"1,\")", 21, {}, {}},
        {"Pattern()", -1, {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RowError code = RowError::notAValue;
        auto row = parseRow<PatternRow>(arena, halvren::testing::parseRowCall(arena, c.row), nullptr, code);
        if (c.code >= 0) {
            ASSERT_FALSE(row) << c.row;
            EXPECT_EQ(static_cast<int>(code), c.code) << c.row;
            // A failed row has no value, so the checks below must not run.
            continue;
        }
        ASSERT_TRUE(row) << c.row << " code " << static_cast<int>(code);
        ASSERT_EQ(row->steps.count, c.steps.size()) << c.row;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const PatternStep& s = row->steps[static_cast<std::uint32_t>(i)];
            EXPECT_EQ(s.dx, c.steps[i].dx) << c.row;
            EXPECT_EQ(s.dy, c.steps[i].dy) << c.row;
            // The enum's number is an index into this string, so the order of the letters must
            // follow the enum: y has to be 3.
            EXPECT_EQ("scxy"[static_cast<int>(s.kind)], c.steps[i].kind) << c.row;
            EXPECT_EQ(s.group, c.steps[i].group) << c.row;
            EXPECT_EQ(s.pct, c.steps[i].pct) << c.row;
        }
        for (std::size_t g = 0; g < patternZoneCount; ++g) EXPECT_EQ(row->zones[g].count, c.zoneSizes[g]) << c.row;
        EXPECT_FALSE(row->wide);
        EXPECT_TRUE(row->name.empty());
    }
    RowError code = RowError::notAValue;
    // The sizes above do not show the values. Here 1,2,3 gives (1, 2) with the third field
    // dropped, and -4,+5 gives (-4, 5).
    auto row = parseRow<PatternRow>(arena, halvren::testing::parseRowCall(arena, "Pattern(effects = \"1,2,3 -4,+5\")"),
                               nullptr, code);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->zones[0][0].dx, 1);
    EXPECT_EQ(row->zones[0][0].dy, 2);
    EXPECT_EQ(row->zones[0][1].dx, -4);
    EXPECT_EQ(row->zones[0][1].dy, 5);
}

TEST_F(WeaponRows, PatternAmendKeepsGeometry) {
    // The second row gives no rays or effects, which leaves the stored geometry alone and does not
    // clear it. The third differs in case and so begins a new row without steps.
    auto codes = load({"Pattern(name = \"grenade\", rays = \"1,0,s,0,100\", effects = \"0,0|1,1\")",
                       "Pattern(name = \"grenade\", wide = true)", "Pattern(name = \"Grenade\", wide = 1)"});
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, -1}));
    auto rows = this->rows<PatternRow>();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].wide);
    EXPECT_EQ(rows[0].steps.count, 1u);
    EXPECT_EQ(rows[0].zones[1].count, 1u);
    EXPECT_EQ(rows[1].steps.count, 0u);
}

TEST(PatternInt8, Texts) {
    // Several underscores in a row are allowed between digits, so +1__2 is 12.
    const std::pair<const char*, int> good[] = {{"0", 0}, {"-128", -128}, {"127", 127}, {"+1__2", 12}, {"-0", 0}};
    for (auto [text, value] : good) {
        auto n = parsePatternInt8(text);
        ASSERT_TRUE(n) << text;
        EXPECT_EQ(*n, value) << text;
    }
    // The last text is too large even for 64 bits, so the range check cannot rely on the number
    // fitting a wider integer first.
    for (const char* text : {"", "+", "128", "-129", "_1", "1_", "-_1", "1a", "99999999999999999999"})
        EXPECT_FALSE(parsePatternInt8(text)) << text;
}

}  // namespace
}  // namespace halvren::rules
