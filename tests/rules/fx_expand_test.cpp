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

std::string kinds(FxStepList list) {
    std::string out;
    for (const FxStep& s : list) out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(s.kind));
    return out;
}

TEST(FxExpand, CodeStepsBecomeTheirEffectsStepsInPlace) {
    const ExpandCase cases[] = {
        {"list()", ""},
        {"list(code(cloud), sound(name = \"a\", ticks = 0))", "10 5"},
        {"list(shake(1), code(\"cloud\"), explosion(2))", "6 10 2"},
        {"list(shake(1), explosion(2))", "6 2"},
    };
    for (const ExpandCase& c : cases) {
        script::Arena arena;
        RowError code{};
        auto steps = parseFxSteps(testing::parseRowValue(arena, c.steps), arena, code);
        ASSERT_TRUE(steps) << c.steps;
        FighterFxRow row;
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
    WeaponFxRow row;
    row.shot = *steps;
    auto out = expandWeaponFxRow(arena, row);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->shot.count, 1u);
    const CloudStep& cloud = out->shot[0].cloud;
    EXPECT_EQ(cloud.at.kind, FxAnchorKind::target);
    EXPECT_EQ(cloud.at.lift, 130);
    EXPECT_EQ(cloud.effect, "gas2");
    EXPECT_EQ(cloud.size, 780);
    EXPECT_EQ(cloud.fadeIn + cloud.fadeOut, 45);
    EXPECT_EQ(cloud.randDraws, 1);
}

TEST(FxExpand, LoadedRowsAreInstalledExpanded) {
    resetRules();
    setProjectMode(true);
    for (const script::ExprNode* call : testing::parseRowCalls(
             rulesArena(), "WeaponFx(id = 4, hit = list(code(cloud))); FighterFx(fighter = 2, pre = list(code(cloud)));"))
        ASSERT_TRUE(dispatchRowCall(*call, "rows.hvs"));
    ASSERT_TRUE(installBuiltRows());
    auto weapons = extraRows<WeaponFxRow>();
    ASSERT_EQ(weapons.size(), 1u);
    EXPECT_EQ(kinds(weapons[0].hit), "10");
    auto fighters = extraRows<FighterFxRow>();
    ASSERT_EQ(fighters.size(), 1u);
    EXPECT_EQ(kinds(fighters[0].pre), "10");
    resetRules();
}

}  // namespace
}  // namespace halvren::rules
