/*
 * Checks how WeaponFx and FighterFx rows are read and merged. Calls are parsed into an arena and
 * handed in order to a builder, which keeps one list per row kind. A row whose whole key matches
 * an earlier one amends it, and any other row is appended. The tests look at the error code of a
 * row or at the builder's stored rows.
 */
#include "rules/rows/fx_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/rows/dispatch.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// Holds what one load needs. The arena is declared before the builder and so is destroyed after
// it, keeping parsed data alive as long as the builder. Repeated loads on one object add to the
// same lists.
struct Loaded {
    script::Arena arena;
    ExtraRulesBuilder builder;

    // Each row in order; the code of the last, -1 when it was taken.
    int load(const char* rows) {
        int last = -1;
        // The last semicolon is added here, so callers put one between calls and none at the end.
        for (const script::ExprNode* call : testing::parseRowCalls(arena, std::string(rows) + ";")) {
            RowError code = RowError::notAValue;
            Status done = parseExtraRow(arena, builder, *call, code);
            // A rejected row must fail with BadRow; another kind of error would not be a fault in
            // the row text.
            EXPECT_TRUE(done || done.error() == Error::BadRow);
            last = done ? -1 : static_cast<int>(code);
        }
        return last;
    }
    // The builder stores rows as raw bytes, so entry i starts i * sizeof(Row) bytes in. Row picks
    // the slot through extraSlot, and i must be below that list's count.
    template <class Row>
    const Row& row(std::uint32_t i) {
        const BuilderList& list = builder.list(Row::extraSlot);
        EXPECT_LT(i, list.count);
        return *reinterpret_cast<const Row*>(list.data + static_cast<std::size_t>(i) * sizeof(Row));
    }
    std::uint32_t count(ExtraSlot slot) { return builder.list(slot).count; }
};

struct RowCase {
    const char* rows;
    int code;
};

TEST(FxRows, RowsReadOrFailByCode) {
    const RowCase cases[] = {
        {"WeaponFx(id = 5)", -1},
        {"WeaponFx(id_class = \"gun\")", 2},
        {"WeaponFx()", 2},
        {"WeaponFx(5)", 0},
        {"WeaponFx(id = 5, who_class = 26)", 15},
        {"WeaponFx(id = 5, bang = list())", 1},
        {"WeaponFx(id = 5, hit = sound(name = \"a\", ticks = 0))", 14},
        {"WeaponFx(id = 5, shot = list(flash(d = 1)))", 11},
        {"WeaponFx(id = 5, launch = 3)", 17},
        {"FighterFx(fighter = incubus)", 13},
        {"FighterFx(fighter_class = \"incubus\")", 2},
        {"FighterFx(fighter = 1, weapon_class = 26)", 15},
        {"FighterFx(fighter = 1, hit = sound(name = \"a\", ticks = 0))", 14},
        {"FighterFx(fighter = 1017, weapon = 26, pre = list())", -1},
    };
    for (const RowCase& c : cases) {
        // Starting afresh keeps the repeated id 5 from amending the row of an earlier case.
        Loaded l;
        EXPECT_EQ(l.load(c.rows), c.code) << c.rows;
    }
}

// The key is the pair of id and who, or fighter and weapon. Writing id twice keeps the last, so 7
// replaces "gun" and the name is cleared. The second row matches 7 with 26 and adds flash, while
// the third has no who and becomes a row of its own.
TEST(FxRows, KeysAndAmends) {
    Loaded l;
    ASSERT_EQ(l.load("WeaponFx(id = \"gun\", id = 7, who = 26, hit = list(explosion(30)),"
                     " shot = list(sound(name = \"shot2\", ticks = 0)), launch = L(pr = P(pos = [0, 0, 0], start = [0, 0, 0], target = [1, 0, 0], speed = 3)));"
                     " WeaponFx(id = 7, who = 26, flash = list(shake(5)));"
                     " WeaponFx(id = 7)"),
              -1);
    ASSERT_EQ(l.count(ExtraSlot::WeaponFx), 2u);
    const WeaponFxRow& amended = l.row<WeaponFxRow>(0);
    EXPECT_EQ(amended.id.id, 7);
    EXPECT_TRUE(amended.id.name.empty());
    EXPECT_EQ(amended.who.id, 26);
    ASSERT_EQ(amended.flash.count, 1u);
    EXPECT_EQ(amended.flash[0].kind, FxStepKind::shake);
    // The lists and launch that the amending row left out are still there from the first.
    ASSERT_EQ(amended.hit.count, 1u);
    EXPECT_EQ(amended.hit[0].explosion.d, 30);
    EXPECT_EQ(amended.shot.count, 1u);
    EXPECT_TRUE(amended.launch.present);
    EXPECT_EQ(amended.launch.value.pr.speed, 3);
    const WeaponFxRow& general = l.row<WeaponFxRow>(1);
    EXPECT_EQ(general.who.id, 0);
    EXPECT_FALSE(general.launch.present);
    EXPECT_EQ(general.hit.count, 0u);

    ASSERT_EQ(l.load("FighterFx(fighter = \"incubus\", hit = list(sound(name = \"bite\", ticks = 0)));"
                     " FighterFx(fighter = \"Incubus\", second = list(explosion(10)));"
                     " FighterFx(fighter = 0, fighter_class = \"incubus\", weapon = 26)"),
              -1);
    ASSERT_EQ(l.count(ExtraSlot::FighterFx), 2u);
    const FighterFxRow& incubus = l.row<FighterFxRow>(0);
    // Names match without regard to case, and the amended row takes the newer spelling.
    EXPECT_EQ(incubus.fighter.name, "Incubus");
    EXPECT_EQ(incubus.weapon.id, 0);
    EXPECT_EQ(incubus.hit.count, 1u);
    EXPECT_EQ(incubus.second.count, 1u);
    const FighterFxRow& byClass = l.row<FighterFxRow>(1);
    // fighter = 0 supplies the required key field and fighter_class then gives the name. Weapon 26
    // keeps this row apart from the one with weapon 0.
    EXPECT_EQ(byClass.fighter.name, "incubus");
    EXPECT_EQ(byClass.weapon.id, 26);
}

}  // namespace
}  // namespace halvren::rules
