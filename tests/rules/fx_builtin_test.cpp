/*
 * Pins the built-in weapon and fighter effect tables: their order and keys, the steps and launches
 * they hold, and the link from coded effects to those steps. Rows are addressed by position
 * throughout, so inserting or moving a built-in row shifts the indexes in the tests below as well
 * as the key lists. The tables are read directly through views, with no loading or set-up
 * beforehand.
 */
#include <gtest/gtest.h>

#include "rules/rows/fx_expand.h"
#include "rules/rows/fx_rows.h"
#include "rules/rows/row_kind.h"

namespace halvren::rules {
namespace {

RowView<WeaponFxRow> weaponRows() { return builtinRows<WeaponFxRow>(); }
RowView<FighterFxRow> fighterRows() { return builtinRows<FighterFxRow>(); }

// An empty list passes, so a row may leave any of its step lists out.
bool noCode(const FxStepList& list) {
    for (const FxStep& s : list)
        if (s.kind == FxStepKind::code) return false;
    return true;
}

// Built-in rows must hold no code steps and no launch codes, since those stand for steps and
// presets that have to be filled in already. The sizes are asserted first because the loops index
// up to 43 and 9.
TEST(FxBuiltin, RowsAreKeyedByNumberAndAlreadyExpanded) {
    ASSERT_EQ(weaponRows().size(), 43u);
    ASSERT_EQ(fighterRows().size(), 9u);
    // Position matters as well as number. 1022 sits at 4 and 5 and 1029 at 12 and 13, and in both
    // pairs the first row has who 26 and the second has who 0, so the narrower row precedes the
    // general one.
    const std::int32_t weapons[43] = {49,   50,   98,   1023, 1022, 1022, 1025, 1076, 1058, 1065, 1068, 1079, 1029, 1029, 1037,
                                      67,   1078, 45,   46,   1070, 1072, 1051, 35,   57,   91,   1003, 1004, 1024, 33,   1027,
                                      86,   1032, 1030, 41,   1028, 89,   40,   1005, 1006, 1038, 1039, 1040, 1026};
    int launches = 0;
    for (std::size_t i = 0; i < 43; ++i) {
        const WeaponFxRow& row = weaponRows()[i];
        EXPECT_EQ(row.id.id, weapons[i]) << i;
        EXPECT_TRUE(row.id.name.empty() && row.who.name.empty());
        EXPECT_EQ(row.who.id, i == 4 || i == 12 ? 26 : 0) << i;
        EXPECT_TRUE(noCode(row.pre) && noCode(row.shot) && noCode(row.flash) && noCode(row.hit)) << i;
        // The launch value is examined just where it is marked present, and the count afterwards
        // catches a launch that was lost or added.
        if (row.launch.present) {
            ++launches;
            EXPECT_EQ(row.launch.value.code, LaunchCode::none);
        }
    }
    EXPECT_EQ(launches, 22);
    // Pairs of fighter and weapon in table order. Fighter 119 comes twice, first with weapon 1021
    // and then with weapon 0, again the narrower key first.
    const std::pair<std::int32_t, std::int32_t> fighters[9] = {{119, 1021}, {119, 0}, {131, 1063}, {118, 0}, {126, 0},
                                                               {136, 1078}, {121, 0}, {127, 1071}, {133, 0}};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(fighterRows()[i].fighter.id, fighters[i].first) << i;
        EXPECT_EQ(fighterRows()[i].weapon.id, fighters[i].second) << i;
    }
}

TEST(FxBuiltin, CodedEffectsShareTheRowsSteps) {
    // The list member is a reference into a table row, obtained through a temporary view. It stays
    // usable because the rows belong to the table and not to the view.
    const struct {
        CodedEffect effect;
        const FxStepList& list;
    } shared[] = {
        {CodedEffect::ion, weaponRows()[13].pre},          {CodedEffect::blaster, weaponRows()[14].pre},
        {CodedEffect::current, fighterRows()[1].hit},      {CodedEffect::cloud, fighterRows()[5].hit},
        {CodedEffect::painGod, fighterRows()[6].hit},      {CodedEffect::stingerFlame, fighterRows()[7].hit},
        {CodedEffect::flamethrower, weaponRows()[42].hit}, {CodedEffect::spin, weaponRows()[39].hit},
    };
    for (const auto& s : shared) {
        const FxStepList* steps = codedEffectSteps(s.effect);
        ASSERT_NE(steps, nullptr);
        // Comparing the data pointers proves that the effect and the row use one array, where
        // equal but separate copies would fail. A change to the row's steps therefore also changes
        // what the coded effect expands to.
        EXPECT_EQ(steps->data, s.list.data) << static_cast<int>(s.effect);
        EXPECT_EQ(steps->count, s.list.count);
    }
    // A value that has no effect gives null, so callers must test the pointer before using it.
    EXPECT_EQ(codedEffectSteps(static_cast<CodedEffect>(8)), nullptr);
}

// Samples steps whose values are easy to damage when the table is edited: near-equal angles,
// explicit zeros, tunable names and sums of several terms.
TEST(FxBuiltin, StepsAsTranscribed) {
    // A7 turns by 3.04159, A17 by 3.14159.
    const AttachStep& a7 = weaponRows()[6].flash[1].attach;
    EXPECT_EQ(a7.effect, "nitro");
    EXPECT_EQ(a7.rotation.form, AttachRotationForm::zy);
    // The two angles differ by 0.1, far beyond the rounding EXPECT_FLOAT_EQ forgives, so replacing
    // one with the other fails.
    EXPECT_FLOAT_EQ(a7.rotation.v[1], 3.04159F);
    EXPECT_EQ(a7.scale, 1.0F);
    EXPECT_FLOAT_EQ(fighterRows()[4].pre[0].attach.rotation.v[1], 3.14159F);
    // B1 at the muzzle with its tunable size; B4 keeps a zero alpha.
    const BitmapStep& b1 = weaponRows()[0].flash[2].bitmap;
    EXPECT_EQ(b1.at, BitmapSite::muzzle);
    EXPECT_TRUE(b1.hasSize);
    EXPECT_EQ(b1.size.adj, "attack_dartgun_smoke_scale");
    EXPECT_EQ(b1.b.delay, 5);
    EXPECT_EQ(b1.b.frames, 20);
    const BitmapStep& b4 = weaponRows()[28].hit[0].bitmap;
    EXPECT_EQ(b4.b.effect, "stun");
    EXPECT_EQ(b4.b.alpha, 0.0F);
    EXPECT_FLOAT_EQ(b4.b.flashRate, 0.2F);
    EXPECT_EQ(b4.lift, 250.0F);
    // The ion beam's second chain sums two terms.
    const BeamStep& ion = weaponRows()[13].pre[0].beam;
    // Stops here if the second chain is missing, since the lines below index it.
    ASSERT_EQ(ion.chains.count, 2u);
    EXPECT_EQ(ion.chains[1].start.sum.count, 2u);
    EXPECT_EQ(ion.chains[1].start.sum[1].adj, "attack_ion_vk");
    EXPECT_EQ(ion.chains[1].step, -220.0F);
    EXPECT_EQ(ion.ticks.first.name, "attack_ion_life");
    // The stinger flame's timer and max share one sum term.
    const EmitterStep& stinger = fighterRows()[7].hit[0].emitter;
    EXPECT_TRUE(stinger.timer.isInt);
    ASSERT_EQ(stinger.max.sum.count, 1u);
    EXPECT_TRUE(stinger.max.sum[0].trunc);
    EXPECT_EQ(stinger.max.sum[0].d, -55.0F);
    // The doubled backslash is C++ escaping; the stored name holds a single one.
    EXPECT_EQ(fighterRows()[4].hit[0].sound.name, "weapons\\zamrazacz");
    EXPECT_EQ(fighterRows()[8].hit[0].shake.first.fallback, 30);
}

// Compares launches mostly in contrasting pairs, so a field copied from one row to its neighbour
// shows up.
TEST(FxBuiltin, LaunchesAsTranscribed) {
    const FxLaunch& ball = weaponRows()[19].launch.value;
    EXPECT_EQ(ball.pr.effect, "kula");
    EXPECT_TRUE(ball.pr.charge);
    EXPECT_EQ(ball.look, LaunchLook::ball);
    EXPECT_TRUE(ball.hasStartAt && ball.hasHold && ball.hasGrow);
    ASSERT_EQ(ball.set.count, 3u);
    EXPECT_EQ(ball.set[0].value.div, 7.0F);
    EXPECT_EQ(ball.set[2].field, ProjectileField::hold);
    // Rows 19 and 20 are weapons 1070 and 1072; the first charges and the second must not.
    EXPECT_FALSE(weaponRows()[20].launch.value.pr.charge);
    EXPECT_EQ(weaponRows()[20].launch.value.set[0].value.adj, "attack_stinger_ball_speed");

    const FxLaunch& jet = weaponRows()[23].launch.value;
    EXPECT_TRUE(jet.pr.rocket && jet.rocketTrail && jet.hasStart2);
    EXPECT_EQ(jet.start2.y.d, -144.0F);
    EXPECT_EQ(jet.pr.accelDelay, 10u);
    // Row 23 has a second start point and row 27 must not, so the flag is checked both set and
    // clear.
    const FxLaunch& rocketl = weaponRows()[27].launch.value;
    EXPECT_FALSE(rocketl.hasStart2);
    EXPECT_EQ(rocketl.pr.size, 120.0F);
    EXPECT_EQ(rocketl.set[0].value.adj, "attack_rocketl_scale");

    const FxLaunch& orbital = weaponRows()[41].launch.value;
    EXPECT_EQ(orbital.startAt.kind, FxAnchorKind::sky);
    ASSERT_EQ(orbital.set.count, 5u);
    // The trail_period entry comes last, which is also where expanding an orbital launch code puts
    // it.
    EXPECT_EQ(orbital.set[4].field, ProjectileField::trail_period);
    EXPECT_EQ(orbital.pr.holdLinks.first, "kula1");

    const FxLaunch& grandma = weaponRows()[38].launch.value;
    EXPECT_TRUE(grandma.hasTrailRgb && grandma.hasStart);
    EXPECT_EQ(grandma.trailRgb.adj, "attack_grandma_col");
    EXPECT_FALSE(weaponRows()[37].launch.value.hasStart);
    EXPECT_TRUE(weaponRows()[30].launch.value.pr.flame);
    EXPECT_EQ(weaponRows()[29].launch.value.pr.mesh, "bomb_stun");
}

}  // namespace
}  // namespace halvren::rules
