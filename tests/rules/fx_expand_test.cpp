/*
 * Checks expansion, which turns the short code steps and launch codes of a row into the full steps
 * and fields they stand for. The tests parse text into an arena, put the result in a row, expand
 * it and inspect the row that comes back. One test instead goes through the whole loading path,
 * from row calls through dispatch and installation, to show that installed rows are already
 * expanded.
 */
#include "rules/rows/fx_expand.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/row_load.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

struct ExpandCase {
    const char* steps;
    const char* kinds;  // the kinds after expansion, by number
};

// Joins the step kinds into one string such as "6 10 2", so a single comparison checks both order
// and count. An empty list gives an empty string.
std::string kinds(FxStepList list) {
    std::string out;
    for (const FxStep& s : list) out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(s.kind));
    return out;
}

// Expansion keeps the surrounding steps in order and may lengthen the list. In shake, current,
// explosion the middle step becomes two steps of kind 4, giving "6 4 4 2", and the last case turns
// five code steps into six.
TEST(FxExpand, CodeStepsBecomeTheirEffectsStepsInPlace) {
    const ExpandCase cases[] = {
        {"list()", ""},
        {"list(code(cloud), sound(name = \"a\", ticks = 0))", "10 5"},
        {"list(shake(1), code(\"cloud\"), explosion(2))", "6 10 2"},
        {"list(shake(1), explosion(2))", "6 2"},
        {"list(code(ion), sound(name = \"a\", ticks = 0))", "4 5"},
        {"list(shake(1), code(current), explosion(2))", "6 4 4 2"},
        {"list(code(blaster), code(pain_god), code(stinger_flame), code(flamethrower), code(spin))", "8 7 3 7 7 9"},
    };
    for (const ExpandCase& c : cases) {
        // A new arena for each case keeps the parsed and expanded steps of one case apart from the
        // next.
        script::Arena arena;
        RowError code{};
        auto steps = parseFxSteps(testing::parseRowValue(arena, c.steps), arena, code);
        ASSERT_TRUE(steps) << c.steps;
        FighterFxRow row;
        // The key is set to show that expansion carries it over along with the lists.
        row.fighter.id = 3;
        row.hit = *steps;
        auto out = expandFighterFxRow(arena, row);
        ASSERT_TRUE(out);
        EXPECT_EQ(kinds(out->hit), c.kinds) << c.steps;
        EXPECT_EQ(out->fighter.id, 3);
    }
    script::Arena arena;
    RowError code{};
    auto steps = parseFxSteps(testing::parseRowValue(arena, "list(code(cloud))"), arena, code);
    ASSERT_TRUE(steps);
    // The weapon row has no id, which expansion accepts; checking keys is not its job.
    WeaponFxRow row;
    row.shot = *steps;
    auto out = expandWeaponFxRow(arena, row);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->shot.count, 1u);
    // The source text named nothing but the effect, so these values come from the cloud effect's
    // own steps.
    const CloudStep& cloud = out->shot[0].cloud;
    EXPECT_EQ(cloud.at.kind, FxAnchorKind::target);
    EXPECT_EQ(cloud.at.lift, 130);
    EXPECT_EQ(cloud.effect, "gas2");
    EXPECT_EQ(cloud.size, 780);
    EXPECT_EQ(cloud.fadeIn + cloud.fadeOut, 45);
    EXPECT_EQ(cloud.randDraws, 1);
}

TEST(FxExpand, LoadedRowsAreInstalledExpanded) {
    // The rules are shared state, so they are cleared before loading and again at the end to keep
    // these rows out of other tests.
    resetRules();
    setProjectMode(true);
    // The calls are parsed into the rules' own arena, so the rows do not depend on the lifetime of
    // a local one.
    for (const script::ExprNode* call : testing::parseRowCalls(
             rulesArena(), "WeaponFx(id = 4, hit = list(code(cloud))); FighterFx(fighter = 2, pre = list(code(cloud)));"))
        ASSERT_TRUE(dispatchRowCall(*call, "rows.hvs"));
    // Installation has to follow the dispatch of both calls and come before extraRows is read.
    ASSERT_TRUE(installBuiltRows());
    auto weapons = extraRows<WeaponFxRow>();
    ASSERT_EQ(weapons.size(), 1u);
    EXPECT_EQ(kinds(weapons[0].hit), "10");
    auto fighters = extraRows<FighterFxRow>();
    ASSERT_EQ(fighters.size(), 1u);
    EXPECT_EQ(kinds(fighters[0].pre), "10");
    resetRules();
}

TEST(FxExpand, AListWithoutCodeStepsIsKeptAsItIs) {
    script::Arena arena;
    RowError code{};
    auto steps = parseFxSteps(testing::parseRowValue(arena, "list(shake(1), explosion(2))"), arena, code);
    ASSERT_TRUE(steps);
    FighterFxRow row;
    row.second = *steps;
    auto out = expandFighterFxRow(arena, row);
    ASSERT_TRUE(out);
    // The same pointer means the list was passed through without a copy. The expanded row then
    // shares storage with its input, so that arena must outlive both.
    EXPECT_EQ(out->second.data, steps->data);
    EXPECT_EQ(out->second.count, 2u);
}

// The two presets treat written fields differently. Ball overwrites hold and grow, while orbital
// keeps hold and look and adds to the set list.
TEST(FxExpand, LaunchCodesBecomeTheirPresets) {
    constexpr const char* kPr = "pr = P(pos = [0, 0, 0], start = [0, 0, 0], target = [0, 0, 0])";
    auto expanded = [&](script::Arena& arena, const std::string& fields) {
        RowError code{};
        auto launch = parseFxLaunch(arena, testing::parseRowValue(arena, std::string("L(") + kPr + ", " + fields + ")"),
                                    code);
        // A lambda that returns a value cannot use ASSERT, so a failed parse is reported here and
        // a default launch stands in for it below.
        EXPECT_TRUE(launch) << fields << " code " << static_cast<int>(code);
        WeaponFxRow row;
        row.launch = {launch ? *launch : FxLaunch{}, true};
        auto out = expandWeaponFxRow(arena, row);
        EXPECT_TRUE(out);
        return out ? out->launch.value : FxLaunch{};
    };
    script::Arena arena;
    // The written hold and grow are there to be replaced: "a" and "b" become kula1 and kula2, and
    // the adj "g" gives way to the preset's. The written set entry remains.
    const FxLaunch ball = expanded(arena, "code = ball, hold = [\"a\", \"b\"], grow = N(d = 1, adj = \"g\"),"
                                          " set = [S(f = speed, v = 3)]");
    EXPECT_EQ(ball.code, LaunchCode::none);
    EXPECT_EQ(ball.look, LaunchLook::ball);
    EXPECT_TRUE(ball.hasStartAt);
    EXPECT_EQ(ball.startAt.kind, FxAnchorKind::self);
    EXPECT_EQ(ball.startAt.offset.z.d, 0.0F);
    EXPECT_EQ(ball.hold.first, "kula1");
    EXPECT_EQ(ball.hold.second, "kula2");
    EXPECT_EQ(ball.grow.adj, "attack_ball_ds");
    EXPECT_FLOAT_EQ(ball.grow.d, 0.08F);
    EXPECT_EQ(ball.set.count, 1u);

    const FxLaunch orbital = expanded(arena, "code = orbital, look = ball, hold = [\"a\", \"b\"],"
                                             " set = [S(f = speed, v = 3), S(f = size, v = 4)]");
    EXPECT_EQ(orbital.code, LaunchCode::none);
    EXPECT_EQ(orbital.look, LaunchLook::ball);
    EXPECT_EQ(orbital.hold.first, "a");
    EXPECT_EQ(orbital.startAt.kind, FxAnchorKind::sky);
    EXPECT_EQ(orbital.startAt.h.adj, "rv2_h");
    EXPECT_EQ(orbital.startAt.h.d, 1400.0F);
    EXPECT_EQ(orbital.startAt.dist.adj, "attack_rv2_dist");
    EXPECT_EQ(orbital.startAt.dist.d, 6000.0F);
    // Two written entries plus one from the preset make three, with the preset's entry last.
    ASSERT_EQ(orbital.set.count, 3u);
    EXPECT_EQ(orbital.set[0].field, ProjectileField::speed);
    EXPECT_EQ(orbital.set[1].field, ProjectileField::size);
    EXPECT_EQ(orbital.set[2].field, ProjectileField::trail_period);
    EXPECT_EQ(orbital.set[2].value.adj, "rv2_trail_update_speed");
    EXPECT_EQ(orbital.set[2].value.d, 1.0F);

    // Without a code, look = ball by itself brings in none of the ball preset's fields.
    const FxLaunch none = expanded(arena, "look = ball");
    EXPECT_FALSE(none.hasStartAt || none.hasHold || none.hasGrow);
}

}  // namespace
}  // namespace halvren::rules
