// The attack visuals' steps of weapon effect rows: the record each step
// kind appends (attachments, beams, ribbons, mesh effects, clouds, flame
// jets), the aims and segments they run along, the flame values, and the
// flights' drawing fields.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/config/tuning.h"
#include "base/program_random.h"
#include "base/program_state.h"
#include "battle/controls/battle_walk.h"
#include "classic/entity_table.h"
#include "classic/fx_row_lookup.h"
#include "classic/object_row_cache.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "support/battle_rig.h"
#include "support/failing_allocation.h"
#include "support/row_calls.h"
#include "world/state/effects/flights.h"
#include "world/tick/effect_aims.h"
#include "world/tick/flights.h"
#include "world/tick/line_effects.h"
#include "world/tick/weapon_effects.h"

namespace halvren::world {
namespace {

using script::runtime::ScriptObject;
using state::EffectVec3;

constexpr float kScale = 0.15f;  // the rig's level has no actor_scale

constexpr const char* kObjects = "weapon zapper { }\n";

class AttackSteps : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        rig = std::make_unique<test::BattleRig>(true, true, kObjects);
        rig->make("weapon", "zapper");
        // Its zone is the Pattern row the tests load as classic id 50.
        rig->setVar("zapper", "attack_zone", script::ScriptValue::ofInt(50));
    }
    void TearDown() override {
        rig.reset();
        resetProgramState();
    }
    static void load(std::string_view text) {
        testing::loadProjectRows(text);
    }
    ScriptObject& obj(std::string_view name) { return rig->object(name); }
    state::World& world() { return *rig->world; }
    // A strike of the zapper aimed at the tile, its zone the Pattern of class 50.
    void strikeAt(std::int32_t x, std::int32_t y) {
        battle::state::BattleAction& action = rig->battle().action;
        action.kind = battle::state::BattleActionKind::attack;
        action.attack.weapon = &obj("zapper");
        action.attack.aim = {x, y, 0, 100};
    }
    EffectVec3 at(std::string_view name, float lift) {
        const script::runtime::Point3 p = script::runtime::positionOf(obj(name));
        return {p.x, p.y, p.z + kScale * lift};
    }
    std::unique_ptr<test::BattleRig> rig;
};

void expectNear(EffectVec3 a, EffectVec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// The zone from owl's tile (2, 2): owl, wolf, bear's two tiles, a blocked
// tile, fox, and a tile off the grid.
constexpr const char* kZone = "Pattern(name = \"zap\", effects = \"0,0 -1,-1 2,-1 3,-1 0,1 -1,2 9,9\", classic_id = 50);\n";

TEST_F(AttackSteps, EachHitAndChainReachTheStrikesOccupantsOnceAndOnlyWhileItRuns) {
    load(kZone);
    const EffectVec3 from{0, 0, 0};
    rules::FxAnchor each;
    each.kind = rules::FxAnchorKind::eachHit;
    each.lift = 100;
    EffectSegmentList out;
    // Outside a strike there are no points.
    EXPECT_EQ(effectSegments(world(), kScale, obj("wolf"), from, each, {}, out), 0u);
    strikeAt(2, 2);
    const std::size_t n = effectSegments(world(), kScale, obj("wolf"), from, each, {}, out);
    ASSERT_EQ(n, 4u);  // bear once for its two tiles
    const char* order[] = {"owl", "wolf", "bear", "fox"};
    for (std::size_t i = 0; i < n; ++i) {
        expectNear(out[i].from, from, order[i]);
        expectNear(out[i].to, at(order[i], 100), order[i]);
        EXPECT_EQ(out[i].delay, 0) << order[i];
    }
    // A chain of at most two from wolf's side: the nearest occupant, then the one nearest to it.
    rules::FxAnchor chain = each;
    chain.kind = rules::FxAnchorKind::chain;
    chain.n = 2;
    chain.delay = 4;
    const EffectVec3 start = at("wolf", 0);
    ASSERT_EQ(effectSegments(world(), kScale, obj("wolf"), start, chain, {}, out), 2u);
    expectNear(out[0].to, at("wolf", 100), "first hop");
    expectNear(out[1].from, at("wolf", 100), "second hop from the first");
    expectNear(out[1].to, at("owl", 100), "second hop");
    EXPECT_EQ(out[0].delay, 0);
    EXPECT_EQ(out[1].delay, 4);
    chain.n = 0;
    EXPECT_EQ(effectSegments(world(), kScale, obj("wolf"), start, chain, {}, out), 4u);
    // Another action state gives nothing.
    rig->battle().action.kind = battle::state::BattleActionKind::walk;
    EXPECT_EQ(effectSegments(world(), kScale, obj("wolf"), start, chain, {}, out), 0u);
}

TEST_F(AttackSteps, AimPointsOfAnObjectTurnWithItsAngle) {
    load("");
    rig->setVar("wolf", "angle", script::ScriptValue::ofFloat(std::numbers::pi_v<float> / 2.0f));
    const EffectVec3 p = at("wolf", 0);
    expectNear(aimPointOf(obj("wolf"), 1.0f, {220, 10, 530}), {p.x + 10, p.y + 220, p.z + 530}, "pi/2");
    // A facing toward the same point is the object's own.
    const std::array<float, 2> d = facingDirection(obj("wolf"), {p.x, p.y}, {p.x, p.y});
    EXPECT_NEAR(d[0], 0.0f, 1e-6f);
    EXPECT_NEAR(d[1], 1.0f, 1e-6f);
}

TEST_F(AttackSteps, BeamStepsAppendOneBeamPerSegment) {
    load(std::string(kZone) +
         "WeaponFx(id = 7001, hit = [beam(b = B(effect = \"ray\", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 4.0,"
         " left = 9, div = 3), lift = 20.0)]);\n"
         "WeaponFx(id = 7002, hit = [beam(b = B(kind = ion, effect = \"ion\", link = \"two_hands\", from = [0.0, 0.0, 0.0],"
         " to = [0.0, 0.0, 0.0], size = 30.0, left = 27, turn = 0.4), from = self([0.0, 0.0, 465.0]), to = target(250.0),"
         " actor = true, chains = [C(start = N(d = 1.0), step = 2.0, n = 3), C(start = N(d = 2.0), step = 2.0, n = 3),"
         " C(start = N(d = 3.0), step = 2.0, n = 3), C(start = N(d = 4.0), step = 2.0, n = 3), C(start = N(d = 5.0), step = 2.0, n = 3),"
         " C(start = N(d = 6.0), step = 2.0, n = 3)])]);\n"
         "WeaponFx(id = 7003, hit = [beam(b = B(effect = \"ray\", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 4.0,"
         " left = 9), to = each_hit(0.0))]);\n");
    const EffectVec3 target{10, 20, 30};
    fireWeaponEffect(world(), obj("wolf"), 7001, target);
    ASSERT_EQ(world().effect_steps.size(), 1u);
    const state::DelayedEffectStep& plain = world().effect_steps[0];
    // No to aim: from the lifted target to itself.
    expectNear(plain.from, {10, 20, 30 + kScale * 20}, "from");
    expectNear(plain.to, plain.from, "to");
    EXPECT_EQ(plain.kind, state::BeamKind::billboards);
    EXPECT_EQ(plain.holder, nullptr);
    EXPECT_EQ(plain.limit, 9u);
    EXPECT_EQ(plain.period, 3u);
    EXPECT_EQ(plain.texture, "ray");
    fireWeaponEffect(world(), obj("wolf"), 7002, target);
    ASSERT_EQ(world().effect_steps.size(), 2u);
    const state::DelayedEffectStep& ion = world().effect_steps[1];
    EXPECT_EQ(ion.kind, state::BeamKind::ion);
    EXPECT_EQ(ion.holder, &obj("wolf"));
    EXPECT_EQ(ion.first_point, "two_hands");
    for (std::size_t g = 0; g < 4; ++g) EXPECT_FLOAT_EQ(ion.groups[g].first, static_cast<float>(g + 1));  // the first four
    // Anchored at the shooter: its facing toward the target from its muzzle, turned by 0.4.
    const EffectVec3 m = aimPointOf(obj("wolf"), 1.0f, {220, 10, 530});
    const float dx = target.x - m.x, dy = target.y - m.y, n = std::hypot(dx, dy);
    EXPECT_NEAR(ion.direction[0], dx / n * std::cos(0.4f) - dy / n * std::sin(0.4f), 1e-5f);
    EXPECT_NEAR(ion.direction[1], dx / n * std::sin(0.4f) + dy / n * std::cos(0.4f), 1e-5f);
    expectNear(ion.to, {10, 20, 30 + kScale * 250}, "ion to");
    // each_hit outside a strike appends nothing; inside, one beam per occupant.
    fireWeaponEffect(world(), obj("wolf"), 7003, target);
    EXPECT_EQ(world().effect_steps.size(), 2u);
    strikeAt(2, 2);
    fireWeaponEffect(world(), obj("wolf"), 7003, target);
    EXPECT_EQ(world().effect_steps.size(), 6u);
}

// Beam, ribbon and emitter steps aimed at each struck fighter or along a
// chain have no segment outside a strike, so they append nothing there; in
// a strike of the four occupants each appends a record per segment.
TEST_F(AttackSteps, StrikeAimsOutsideAStrikeAppendNoBeamRibbonOrJet) {
    load(std::string(kZone) +
         "WeaponFx(id = 7050, hit = [beam(b = B(effect = \"ray\", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 4.0,"
         " left = 9), to = chain())]);\n"
         "WeaponFx(id = 7051, hit = [ribbon(from = target(0.0), to = each_hit(100.0))]);\n"
         "WeaponFx(id = 7052, hit = [ribbon(from = target(0.0), to = chain(lift = 100.0, n = 1))]);\n"
         "WeaponFx(id = 7053, hit = [emitter(at = target(0.0), aim = each_hit(100.0), life = 16.0)]);\n"
         "WeaponFx(id = 7054, hit = [emitter(at = target(0.0), aim = chain(lift = 100.0), life = 16.0)]);\n");
    struct Case {
        std::int32_t id;
        std::size_t inStrike;  // records appended in a strike
    };
    const Case cases[] = {{7050, 4}, {7051, 4}, {7052, 1}, {7053, 4}, {7054, 4}};
    auto records = [&] {
        return world().effect_steps.size() + world().particle_emitters.size() + world().anchored_emitters.size();
    };
    for (const Case& c : cases) fireWeaponEffect(world(), obj("wolf"), c.id, {10, 20, 30});
    EXPECT_EQ(records(), 0u);
    strikeAt(2, 2);
    for (const Case& c : cases) {
        const std::size_t before = records();
        fireWeaponEffect(world(), obj("wolf"), c.id, {10, 20, 30});
        EXPECT_EQ(records() - before, c.inStrike) << c.id;
    }
}

// Out of memory at any one allocation of a beam, a ribbon and a jet step:
// nothing escapes, at most the one record whose list could not grow is
// dropped, and the other steps still append theirs.
TEST_F(AttackSteps, AListThatCannotGrowDropsItsRecordAndTheOtherStepsRun) {
    load("WeaponFx(id = 7070, hit = [beam(b = B(effect = \"ray\", from = [0.0, 0.0, 0.0], to = [0.0, 0.0, 0.0], size = 4.0,"
         " left = 9)), ribbon(from = target(0.0), to = target(100.0)), emitter(at = target(0.0), aim = target(100.0),"
         " life = 16.0)]);\n");
    // Emptied to no room, so that each step's record has to be allocated.
    auto clear = [&] {
        std::vector<state::DelayedEffectStep>().swap(world().effect_steps);
        std::vector<state::ParticleEmitter>().swap(world().particle_emitters);
        std::vector<state::AnchoredEmitter>().swap(world().anchored_emitters);
    };
    auto records = [&] {
        return world().effect_steps.size() + world().particle_emitters.size() + world().anchored_emitters.size();
    };
    // Whole, once: the row lookup's cache is made (running out there is the caller's boundary's).
    fireWeaponEffect(world(), obj("wolf"), 7070, {10, 20, 30});
    ASSERT_EQ(records(), 3u);
    int failed = 0;
    for (long allowed = 0; allowed < 40; ++allowed) {
        clear();
        const bool hit = testing::runFailingAfter(allowed, [&] { fireWeaponEffect(world(), obj("wolf"), 7070, {10, 20, 30}); });
        EXPECT_GE(records(), hit ? 2u : 3u) << allowed;
        failed += hit ? 1 : 0;
    }
    EXPECT_GT(failed, 0);  // the steps do allocate
}

TEST_F(AttackSteps, RibbonStepsTakeTheLookDefaultsAndSkipSegmentsOfNoLength) {
    load("WeaponFx(id = 7010, hit = [ribbon(from = target(0.0), to = target(100.0), delay = 2)]);\n"
         "WeaponFx(id = 7011, hit = [ribbon(from = target(0.0), to = target(0.0))]);\n");
    fireWeaponEffect(world(), obj("wolf"), 7011, {10, 20, 30});
    EXPECT_TRUE(world().particle_emitters.empty());
    fireWeaponEffect(world(), obj("wolf"), 7010, {10, 20, 30});
    ASSERT_EQ(world().particle_emitters.size(), 1u);
    const state::ParticleEmitter& r = world().particle_emitters[0];
    EXPECT_EQ(r.texture, "blaster");
    EXPECT_FLOAT_EQ(r.half_width, 80.0f);
    EXPECT_FLOAT_EQ(r.step, 60.0f);
    EXPECT_EQ(r.maximum, 100u);
    EXPECT_EQ(r.life, 120u);
    EXPECT_EQ(r.countdown, 120u);
    EXPECT_EQ(r.ranges, (std::array<std::uint32_t, 3>{10, 4, 4}));
    EXPECT_EQ(r.delay, 2u);
    EXPECT_EQ(r.placed, 0u);
    EXPECT_FLOAT_EQ(r.length, 15.0f);
    expectNear(r.direction, {0, 0, 1}, "direction");
    EXPECT_FLOAT_EQ(r.scale, kScale);
}

TEST_F(AttackSteps, EmitterStepsClampTheirSpreadLimitAndTakeTheirFlameValues) {
    load("WeaponFx(id = 7020, hit = [emitter(at = target(0.0), aim = target(100.0), ahead = 10.0, speed = 20.0, max = 400.0,"
         " timer = 30.5, life = 16.0)]);\n"
         "WeaponFx(id = 7021, hit = [emitter(at = target(0.0), aim = target(100.0), max = -5.0)]);\n");
    fireWeaponEffect(world(), obj("wolf"), 7020, {10, 20, 30});
    fireWeaponEffect(world(), obj("wolf"), 7021, {10, 20, 30});
    ASSERT_EQ(world().anchored_emitters.size(), 2u);
    const state::AnchoredEmitter& jet = world().anchored_emitters[0];
    EXPECT_EQ(jet.maximum, 180u);
    EXPECT_EQ(world().anchored_emitters[1].maximum, 0u);
    EXPECT_EQ(jet.life, 30);
    EXPECT_EQ(jet.particle_life, 16u);
    expectNear(jet.origin, {10, 20, 30 + 10 * kScale}, "start ahead along the aim");
    expectNear(jet.velocity, {0, 0, 20 * kScale}, "velocity");
    EXPECT_EQ(jet.sprite, 0);
    EXPECT_EQ(jet.flame_given, 0);
    // With an override fighter the jet carries the flame values read for it.
    startWeaponEffect(world(), obj("wolf"), {{}, &obj("bear"), 7020, 7020, 7020, 0}, {10, 20, 30});
    ASSERT_EQ(world().anchored_emitters.size(), 3u);
    EXPECT_EQ(world().anchored_emitters[2].flame_given, 1);
}

TEST_F(AttackSteps, FlameValuesKeepTheirDefaultColourWhenTheTunableHoldsANumber) {
    load("");
    ASSERT_TRUE(config::setTunable("attack_flame_col", config::TunableValue::ofInt(7)));
    ASSERT_TRUE(config::setTunable("attack_flame_range", config::TunableValue::ofFloat(99.7f)));
    const state::AttackFlameValues v = attackFlameValues(nullptr);
    EXPECT_EQ(v.first, (std::array<float, 3>{255, 160, 0}));
    EXPECT_EQ(v.second, (std::array<float, 3>{60, 60, 255}));
    EXPECT_FLOAT_EQ(v.range, 99.0f);
    EXPECT_FLOAT_EQ(v.add, 8.0f);
    EXPECT_FLOAT_EQ(v.scale, 1.6f);
}

TEST_F(AttackSteps, AttachMeshAndCloudStepsAppendTheirRecords) {
    load("WeaponFx(id = 7030, hit = [attach(effect = \"chaingun\", link = \"one_hand\", ticks = 7, offset = [1.0, 2.0, 3.0],"
         " rot = zy([0.5, 0.25]), scale = 2.0), mesh(at = target(100.0), s = S(mesh = \"beam\", scale = 3.0, left = 40, delay = 2)),"
         " cloud(at = target(0.0), rand_draws = 3, c = C(effect = \"gas2\", size = 50.0, fade_in = 5, fade_out = 6, ticks = 8))]);\n");
    programRandomSeed(5);
    world().effect_tick = 12;
    fireWeaponEffect(world(), obj("wolf"), 7030, {10, 20, 30});
    ASSERT_EQ(world().timed_stamps.size(), 1u);
    const state::TimedStamp& a = world().timed_stamps[0];
    EXPECT_EQ(a.object, &obj("wolf"));
    EXPECT_EQ(a.model, "chaingun");
    EXPECT_EQ(a.link, "one_hand");
    EXPECT_EQ(a.second, 7u);
    EXPECT_EQ(a.first, 0u);
    EXPECT_EQ(a.stamp, 12u);
    // Rz(0.5) · Ry(-0.25), row by row.
    const float c1 = std::cos(0.5f), s1 = std::sin(0.5f), c2 = std::cos(-0.25f), s2 = std::sin(-0.25f);
    const float expected[9] = {c1 * c2, -s1, c1 * s2, s1 * c2, c1, s1 * s2, -s2, 0, c2};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.rotation[i], expected[i], 1e-6f) << i;
    ASSERT_EQ(world().value_animations.size(), 1u);
    const state::ValueAnimation& mesh = world().value_animations[0];
    EXPECT_EQ(mesh.mesh, "beam");
    EXPECT_EQ(mesh.life, 40);
    EXPECT_EQ(mesh.delay, 2u);
    expectNear(mesh.position, {10, 20, 30 + 100 * kScale}, "mesh at");
    EXPECT_FLOAT_EQ(mesh.channels[0].speed, 0.05f);  // the spin's defaults
    ASSERT_EQ(world().effect_counters.size(), 1u);
    const state::EffectCounter& cloud = world().effect_counters[0];
    EXPECT_EQ(cloud.texture, "gas2");
    EXPECT_EQ(cloud.grow, 5u);
    EXPECT_EQ(cloud.shrink, 6u);
    EXPECT_EQ(cloud.countdown, 8u);
    // The cloud step took exactly its three draws.
    programRandomSeed(5);
    for (int i = 0; i < 3; ++i) (void)programRandomDraw();
    const std::uint64_t after = programRandomState();
    programRandomSeed(5);
    fireWeaponEffect(world(), obj("wolf"), 7030, {10, 20, 30});
    EXPECT_EQ(programRandomState(), after);
}

// The attach step's rotation forms, at quarter turns so that every entry is
// 0 or ±1 and a product taken in the wrong order, or an angle of the wrong
// sign, shows: the matrix unchanged; three angles as Rx(a) · Ry(-b) · Rz(c);
// two as Rz(a) · Ry(-b); no rotation the identity.
TEST_F(AttackSteps, AttachStepsTurnByEachOfTheirRotationForms) {
    struct Case {
        const char* rot;
        std::array<float, 9> expected;  // row by row
    };
    const Case cases[] = {
        {"", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {", rot = matrix([1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0])", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {", rot = xyz([1.5707964, 0.0, 0.0])", {1, 0, 0, 0, 0, -1, 0, 1, 0}},           // the roll alone
        {", rot = xyz([0.0, 1.5707964, 0.0])", {0, 0, -1, 0, 1, 0, 1, 0, 0}},           // Ry(-b)
        {", rot = xyz([1.5707964, 1.5707964, 0.0])", {0, 0, -1, -1, 0, 0, 0, 1, 0}},    // Rx · Ry, not Ry · Rx
        {", rot = xyz([1.5707964, 0.0, 1.5707964])", {0, -1, 0, 0, 0, -1, 1, 0, 0}},    // Rx · Rz, not Rz · Rx
        {", rot = zy([1.5707964, 1.5707964])", {0, -1, 0, 0, 0, -1, 1, 0, 0}},          // Rz · Ry, not Ry · Rz
        {", rot = zy([0.0, -1.5707964])", {0, 0, 1, 0, 1, 0, -1, 0, 0}},
    };
    std::string steps;
    for (const Case& c : cases)
        steps += std::string(steps.empty() ? "" : ", ") + "attach(effect = \"chaingun\", link = \"one_hand\"" + c.rot + ")";
    load("WeaponFx(id = 7031, hit = [" + steps + "]);\n");
    fireWeaponEffect(world(), obj("wolf"), 7031, {10, 20, 30});
    ASSERT_EQ(world().timed_stamps.size(), std::size(cases));
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].rot);
        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_NEAR(world().timed_stamps[n].rotation[i], cases[n].expected[i], 1e-6f) << i;
    }
}

TEST_F(AttackSteps, ALightTakesItsOwnColourElseItsTunableColour) {
    load("WeaponFx(id = 7040, hit = [light(at = [0.0, 0.0, 0.0], range = 10.0, ticks = 2, color = [1.0, 0.3, 0.3]),"
         " light(at = [0.0, 0.0, 0.0], range = 10.0, ticks = 2)]);\n");
    ASSERT_TRUE(config::setTunable("shot_light_color", config::TunableValue::ofColor({51, 102, 255})));
    fireWeaponEffect(world(), obj("wolf"), 7040, {10, 20, 30});
    ASSERT_EQ(world().light_flashes.size(), 2u);
    const state::LightFlash& own = world().light_flashes[0];
    EXPECT_FLOAT_EQ(own.green, 0.3f);
    const state::LightFlash& tuned = world().light_flashes[1];
    EXPECT_FLOAT_EQ(tuned.red, 0.2f);
    EXPECT_FLOAT_EQ(tuned.green, 0.4f);
    EXPECT_FLOAT_EQ(tuned.blue, 1.0f);
}

// A launch block over the caller's default flight: the trail tunables take
// the fighter's own values first (a length past 255 is cut to 255, a period
// of 0 is 1), the angle and the ball time are given with a fighter, the
// field overrides by number, the start aim from high above the target, and
// the light range in level units.
TEST_F(AttackSteps, ALaunchBlockFillsItsFlightOverTheCallersDefault) {
    load("Setting(name = \"rocket1_trail_len\", weapon = 9, int = 300);\n"
         "Setting(name = \"rocket1_trail_update_speed\", weapon = 9, int = 0);\n"
         "WeaponFx(id = 7040, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0],"
         " mesh = \"pocisk\", trail = \"Trail1\", light_range = 100.0), set = [S(f = floor, v = 12.0),"
         " S(f = speed_scale, v = N(d = 3.0, adj = \"no_such_tunable\")), S(f = roll, v = 0.5)], rocket_trail = true,"
         " start_at = sky(h = 1400, dist = 6000)));\n");
    const rules::WeaponFxRow* row = classic::findWeaponFxRow(7040, 0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->launch.present);
    state::Projectile setup;
    setup.start = setup.position = {1, 2, 3};
    setup.target = {600, 200, 40};
    setup.step_unit = 7;
    const classic::ObjectRowKey fighter{"", "", 9}, stranger{"", "", 8};
    struct Case {
        const char* what;
        const classic::ObjectRowKey* key;
        std::uint8_t length;
        std::int32_t period;
        std::uint8_t angleGiven;
    };
    const Case cases[] = {
        {"the fighter's own trail", &fighter, 255, 1, 1},
        {"another fighter's", &stranger, 20, 2, 1},
        {"no fighter", nullptr, 20, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state::Projectile flight;
        spawnProjectile(flight, world(), &obj("wolf"), row->launch.value, setup, false, c.key);
        EXPECT_EQ(flight.trail_length, c.length);
        EXPECT_EQ(flight.trail_period, c.period);
        EXPECT_EQ(flight.angle_given, c.angleGiven);
        if (c.angleGiven != 0) {
            EXPECT_FLOAT_EQ(flight.angle, 0.9f);
        }
        EXPECT_FLOAT_EQ(flight.ground, 12.0f);
        EXPECT_FLOAT_EQ(flight.step_unit, 3.0f);
        EXPECT_FLOAT_EQ(flight.roll, 0.5f);
        EXPECT_FLOAT_EQ(flight.light_range, 100.0f * kScale);
        // On the line from the target toward a point high above the shooter, 6000 × K from the target.
        const script::runtime::Point3 s = script::runtime::positionOf(obj("wolf"));
        const EffectVec3 t = setup.target;
        const EffectVec3 v{s.x + 0.1f * kScale - t.x, s.y - t.y, kScale * 1400.0f - t.z};
        const float f = kScale * 6000.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        expectNear(flight.start, {t.x + v.x * f, t.y + v.y * f, t.z + v.z * f}, "start");
        expectNear(flight.target, t, "target");
        if (c.key == &fighter) {
            // The trail keeps at most 32 of its 255 points.
            state::buildGrenadeArc(world(), flight);
            ASSERT_FALSE(world().trails.empty());
            EXPECT_EQ(world().trails.back().point_count, 32u);
            EXPECT_EQ(world().trails.back().step, 1);
        }
    }
}

// The size factor and its growth per tick: the projectile's own k and grow,
// replaced by set entries; a launch's grow gives grow_from and its number,
// both over the drawn scale as the set entries leave it; over a scale of 0
// they would be endless, so the values before stand.
TEST_F(AttackSteps, ALaunchsGrowSetsTheSizeFactorOverTheScale) {
    const std::string pr = "pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0]";
    load("WeaponFx(id = 7060, launch = Launch(" + pr + ", k = 0.5, grow = 0.02)));\n"
         "WeaponFx(id = 7061, launch = Launch(" + pr + ", k = 0.5), set = [S(f = k, v = 0.7), S(f = grow, v = 0.03)]));\n"
         "WeaponFx(id = 7062, launch = Launch(" + pr + "), set = [S(f = mesh_scale, v = 0.8)], grow = N(d = 0.08)));\n"
         "WeaponFx(id = 7063, launch = Launch(" + pr + ", mesh_scale = 2.0), grow = 0.5, grow_from = 0.4));\n"
         "WeaponFx(id = 7064, launch = Launch(" + pr + ", k = 0.5, mesh_scale = 0.0), grow = 0.5));\n");
    struct Case {
        std::int32_t id;
        float size, growth;
    };
    const Case cases[] = {
        {7060, 0.5f, 0.02f}, {7061, 0.7f, 0.03f}, {7062, 0.1f / 0.8f, 0.08f / 0.8f}, {7063, 0.2f, 0.25f}, {7064, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        const rules::WeaponFxRow* row = classic::findWeaponFxRow(c.id, 0);
        ASSERT_NE(row, nullptr) << c.id;
        state::Projectile flight;
        spawnProjectile(flight, world(), &obj("wolf"), row->launch.value, state::Projectile{}, false, nullptr);
        EXPECT_FLOAT_EQ(flight.size_factor, c.size) << c.id;
        EXPECT_FLOAT_EQ(flight.size_growth, c.growth) << c.id;
    }
}

// The two_handed variable that picks a step's two-hands link, read as an
// int whatever its kind.
TEST_F(AttackSteps, TheTwoHandedVariableReadsAsAnInt) {
    using V = script::ScriptValue;
    EXPECT_EQ(battle::twoHandedValue(obj("zapper")), 0) << "missing";
    struct Case {
        const char* name;
        V value;
        std::int32_t read;
    };
    const Case cases[] = {
        {"int", V::ofInt(2), 2},           {"float toward zero", V::ofFloat(-1.9f), -1},
        {"spaced text", V::ofString(" 1 "), 1}, {"word", V::ofString("yes"), 0},
        {"flag", V::ofBool(true), 1},
    };
    for (const Case& c : cases) {
        rig->setVar("zapper", "two_handed", c.value);
        EXPECT_EQ(battle::twoHandedValue(obj("zapper")), c.read) << c.name;
    }
}

}  // namespace
}  // namespace halvren::world
