/*
 * Checks the step list reader as a whole, then the smaller readers it shares its values with:
 * numbers, anchors and adjust values. Reading and evaluating are separate stages. The readers keep
 * a tunable's name next to a fallback, and fxNumberValue, tunableColorValue and shakeCounter look
 * the name up only when a value is wanted, through a function and a context pointer given by the
 * caller. Most tests pass the small tunables function below, and the last one passes
 * tuningTableTunable with a real config::TuningTable.
 */
#include "rules/rows/fx_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/config/tuning.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// Shared by the tables for step lists, numbers and anchors, so value is the complete text that the
// reader under test receives.
struct CodeCase {
    const char* value;
    int code;  // -1: read
};

// Nothing is wrapped around the text here, which lets the table test values that are not lists. A
// failure must be BadRow, with the detail delivered through code.
int stepsCode(const char* value) {
    script::Arena arena;
    RowError code = RowError::notAValue;
    auto steps = parseFxSteps(halvren::testing::parseRowValue(arena, value), arena, code);
    if (steps) return -1;
    EXPECT_EQ(steps.error(), Error::BadRow) << value;
    return static_cast<int>(code);
}

TEST(FxSteps, ListsAndStepFormsReadOrFailByCode) {
    // A lone step outside a list fails with 14, and so does a list call with a named argument such
    // as x = 1. One bad step fails the whole list, as the row with a good sound and an incomplete
    // light shows. A step's arguments may be wrapped in a single record, so light(L(...)) reads,
    // but light(4) fails with 17. Step names ignore case, as BEAM shows, while the word inside
    // code does not: Spin gives 7.
    const CodeCase cases[] = {
        {"list()", -1},
        {"[]", -1},
        {"sound(name = \"a\", ticks = 0)", 14},
        {"list(sound(name = \"a\", ticks = 0), x = 1)", 14},
        {"list(5)", 9},
        {"list(fire)", 9},
        {"list(flash(d = 1))", 11},
        {"list(BEAM(b = B(effect = \"ray\", from = [0, 0, 0], to = [1, 0, 0], size = 4, left = 2)))", -1},
        {"list(shake(5))", -1},
        {"list(shake())", 10},
        {"list(shake(5, 6))", 10},
        {"list(code(spin))", -1},
        {"list(code(\"spin\"))", -1},
        {"list(code(Spin))", 7},
        {"list(code(fire))", 7},
        {"list(code(7))", 15},
        {"list(code())", 10},
        {"list(explosion(30))", -1},
        {"list(explosion(adj = \"x\"))", 2},
        {"list(explosion(N(d = 1), 2))", 0},
        {"list(light(4))", 17},
        {"list(light(L(at = list(0, 0, 0), range = 100, ticks = 2)))", -1},
        {"list(sound(name = \"a\"))", 2},
        {"list(sound(name = a, ticks = 0))", 15},
        {"list(sound(name = \"a\", ticks = -1))", 5},
        {"list(sound(name = \"a\", ticks = 0, loud = 1))", 1},
        {"list(sound(name = \"a\", ticks = 0), light(at = list(0, 0, 0), range = 1))", 2},
        {"list(light(at = list(0, 0, 0), ticks = 1))", 2},
        {"list(light(range = 1, ticks = 1))", 2},
        {"list(light(at = list(0, 0, 0), range = 1, ticks = 1, rgb = [255, 0, 0]))", 17},
        {"list(light(at = list(0, 0, 0), range = 1, ticks = 1, rgb = C(adj = \"shot_light_color\")))", 2},
        {"list(light(at = list(0, 0, 0), range = 1, ticks = 1, rgb = C(d = [255, 0, 0], adj = x)))", 15},
        {"list(light(at = list(0, 0, 0), range = 1, ticks = 1, rgb = C(d = [256, 0, 0])))", 5},
        {"list(cloud(c = C(effect = \"gas2\")))", 2},
        {"list(cloud(at = target(0), c = 5))", 17},
        {"list(cloud(at = target(0), c = C(1)))", 0},
        {"list(cloud(at = target(0), c = C(ticks = -1)))", 5},
        {"list(cloud(at = target(0), c = C(effect = gas2)))", 15},
        {"list(cloud(at = target(0), rand_draws = -1))", 5},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(stepsCode(c.value), c.code) << c.value;
}

TEST(FxSteps, StepRecordsCarryTheirKindValuesAndDefaults) {
    script::Arena arena;
    RowError code{};
    // One list with eight steps, so the checks also show that order is kept. The last cloud uses
    // the wrapped form with all arguments inside C.
    auto steps = parseFxSteps(halvren::testing::parseRowValue(arena,
                                  "list(shake(5), code(\"spin\"), explosion(30), sound(name = \"shot2\", ticks = 3),"
                                  " light(at = list(0, 20, 40), range = 300, ticks = 6), cloud(at = target(130)),"
                                  " beam(b = B(effect = \"ray\", from = [0, 0, 0], to = [1, 0, 0], size = 4, left = 2)), cloud(C(at = self(list(0, 0, 0)), rand_draws = 2)))"),
                              arena, code);
    ASSERT_TRUE(steps) << static_cast<int>(code);
    // Has to stop the test on failure, because s below is a bare pointer indexed up to 7 with no
    // bounds check.
    ASSERT_EQ(steps->count, 8u);
    const FxStep* s = steps->data;
    EXPECT_EQ(s[0].kind, FxStepKind::shake);
    // A plain number becomes the constant part alone, with no adjust term present.
    EXPECT_EQ(s[0].shake.constant, 5);
    EXPECT_FALSE(s[0].shake.first.present);
    EXPECT_EQ(s[1].kind, FxStepKind::code);
    EXPECT_EQ(s[1].code, CodedEffect::spin);
    EXPECT_EQ(s[2].kind, FxStepKind::explosion);
    EXPECT_EQ(s[2].explosion.d, 30);
    EXPECT_EQ(s[2].explosion.div, 1);
    EXPECT_EQ(s[3].sound.name, "shot2");
    EXPECT_EQ(s[3].sound.ticks, 3);
    const LightStep& light = s[4].light;
    // Each coordinate of at is a number record of its own, hence z.d.
    EXPECT_EQ(light.at.z.d, 40);
    EXPECT_EQ(light.range, 300);
    // With no rgb given, the light gets a tunable name together with the colour to use when that
    // tunable is not set.
    EXPECT_EQ(light.rgb.adj, "shot_light_color");
    EXPECT_EQ(light.rgb.red, 255);
    EXPECT_EQ(light.rgb.green, 128);
    EXPECT_EQ(light.rgb.blue, 64);
    EXPECT_FALSE(light.hasToward);
    EXPECT_FALSE(light.hasColor);
    const CloudStep& cloud = s[5].cloud;
    EXPECT_EQ(cloud.at.kind, FxAnchorKind::target);
    EXPECT_EQ(cloud.at.lift, 130);
    EXPECT_EQ(cloud.size, 780);
    EXPECT_EQ(cloud.fadeIn, 15);
    EXPECT_EQ(cloud.fadeOut, 30);
    // Checks three zero defaults in one sum.
    EXPECT_EQ(cloud.ticks + cloud.fading + cloud.randDraws, 0);
    EXPECT_TRUE(cloud.effect.empty());
    EXPECT_EQ(s[6].kind, FxStepKind::beam);
    EXPECT_EQ(s[7].cloud.at.kind, FxAnchorKind::self);
    EXPECT_EQ(s[7].cloud.randDraws, 2);

    // The one-record form and the named form read alike.
    auto pair = parseFxSteps(halvren::testing::parseRowValue(arena,
                                 "list(explosion(d = 30, adj = \"explosion_scale\"),"
                                 " explosion(N(d = 30, adj = \"explosion_scale\")))"),
                             arena, code);
    ASSERT_TRUE(pair);
    // Compares the two records with each other, so the check is about the two spellings agreeing.
    EXPECT_EQ((*pair)[0].explosion.adj, (*pair)[1].explosion.adj);
    EXPECT_EQ((*pair)[0].explosion.d, (*pair)[1].explosion.d);
}

// Stands in for the tuning table. The context pointer is ignored, which is why the tests pass
// nullptr. An unknown name returns an untouched FxTunable, and that is how a missing tunable is
// reported.
FxTunable tunables(std::string_view name, const void*) {
    FxTunable t;
    if (name == "seven") {
        t.kind = FxTunable::Kind::integer;
        t.integer = 7;
    } else if (name == "real") {
        t.kind = FxTunable::Kind::real;
        // A value with a fraction, so that cutting to an integer shows: 7 with it, 7.9 without.
        t.real = 7.9;
    } else if (name == "huge") {
        t.kind = FxTunable::Kind::real;
        // Far beyond any 32-bit integer. Together with nan it tests that the conversion for int =
        // true gives 0 instead of an undefined cast.
        t.real = 1e30;
    } else if (name == "nan") {
        t.kind = FxTunable::Kind::real;
        t.real = std::numeric_limits<double>::quiet_NaN();
    } else if (name == "red") {
        t.kind = FxTunable::Kind::colour;
        t.red = 200;
    } else if (name == "zero") {
        // Sets only the kind and relies on integer starting at 0, giving a tunable that is present
        // but zero.
        t.kind = FxTunable::Kind::integer;
    }
    return t;
}

struct ValueCase {
    const char* number;
    float value;
};

TEST(FxSteps, NumberValuesAtPlayTime) {
    // The order of steps is: take the tunable or else d, cut to an integer if int is set, divide
    // by div, cut again if trunc is set, then add the sum entries. So adj "real" with int and div
    // = 4 goes 7.9, 7, 1.75. Cutting is toward zero: -9 / 2 is -4.5 and gives -4. A div of 0
    // leaves the value undivided. A colour tunable is no number, so d is used, but an unusable
    // number such as huge gives 0 and not d.
    const ValueCase cases[] = {
        {"N(d = 9, div = 2)", 4.5f},
        {"N(d = 9, div = 2, trunc = true)", 4},
        {"N(d = -9, div = 2, trunc = true)", -4},
        {"N(d = 10, div = 4, trunc = true)", 2},
        {"N(d = 1, adj = \"seven\", div = 4)", 1.75f},
        {"N(d = 1, adj = \"real\", div = 2)", 3.95f},
        {"N(d = 1, adj = \"real\", int = true, div = 4)", 1.75f},
        {"N(d = 2.9, adj = \"missing\", int = true)", 2},
        {"N(d = 2.5, adj = \"red\")", 2.5f},
        {"N(d = 5, int = true)", 5},  // no tunable: int does nothing
        {"N(d = 1, adj = \"huge\", int = true)", 0},
        {"N(d = 1, adj = \"nan\", int = true)", 0},
        {"N(d = 6, div = 0)", 6},
        {"N(d = 1, sum = list(1, N(d = 2)))", 4},
        {"N(d = 0, sum = list(N(d = 3, div = 2, trunc = true)))", 1},
    };
    for (const ValueCase& c : cases) {
        // A fresh arena for each case, which stays alive until the number has been evaluated.
        script::Arena arena;
        RowError code{};
        auto n = parseFxNumber(halvren::testing::parseRowValue(arena, c.number), arena, code);
        ASSERT_TRUE(n) << c.number << " #" << static_cast<int>(code);
        // Compared with a small tolerance, because results such as 3.95 have no exact binary form.
        EXPECT_FLOAT_EQ(fxNumberValue(*n, tunables, nullptr), c.value) << c.number;
    }
}

TEST(FxSteps, NumberFieldsFailByCode) {
    // The record's own name is not checked, since adj(d = 4) reads like N(d = 4), and giving d
    // twice is no error. An entry of sum that is not a number fails with 13, a sum that is not a
    // list with 14.
    const CodeCase cases[] = {
        {"N(4)", 0}, {"N()", 2}, {"N(adj = \"a\")", 2}, {"N(d = 1, e = 2)", 1},
        {"N(d = 1, adj = a)", 15}, {"N(d = 1, sum = 5)", 14}, {"N(d = 1, sum = list(x))", 13},
        {"adj(d = 4)", -1}, {"N(d = 1, d = 2)", -1},
    };
    for (const CodeCase& c : cases) {
        script::Arena arena;
        RowError code{};
        auto n = parseFxNumber(halvren::testing::parseRowValue(arena, c.value), arena, code);
        EXPECT_EQ(n ? -1 : static_cast<int>(code), c.code) << c.value;
    }
}

TEST(FxSteps, AnchorsReadOrFailByCode) {
    // target and each_hit take one unnamed number, and self a list of three. toward accepts named
    // arguments or a single record, so toward(5) fails with 17 for not being a record. Every
    // argument of chain is optional, but a negative n is refused with 5.
    const CodeCase cases[] = {
        {"self(list(0, 0, 0))", -1}, {"self(list(0, 0))", 8},   {"self(0)", 14},
        {"target(1.5)", -1},          {"target(x = 1)", 10},     {"each_hit(2)", -1},
        {"toward(r = 100, up = 50)", -1}, {"toward(T(r = 100, up = 50))", -1},
        {"toward(r = 100)", 2},       {"toward()", 2},           {"toward(5)", 17},
        {"toward(r = 1, up = 2, far = 3)", 1},
        {"sky(h = 1400, dist = 6000)", -1}, {"sky(dist = 1)", 2},
        {"chain()", -1},              {"chain(n = -1)", 5},      {"chain(C(1))", 0},
        {"CHAIN(lift = 2, n = 3, delay = 4)", -1},
        {"5", 9},                     {"far(1)", 11},
    };
    for (const CodeCase& c : cases) {
        script::Arena arena;
        RowError code{};
        auto a = parseFxAnchor(halvren::testing::parseRowValue(arena, c.value), arena, code);
        EXPECT_EQ(a ? -1 : static_cast<int>(code), c.code) << c.value;
    }
    script::Arena arena;
    RowError code{};
    auto chain = parseFxAnchor(halvren::testing::parseRowValue(arena, "chain()"), arena, code);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->kind, FxAnchorKind::chain);
    EXPECT_EQ(chain->n + chain->delay, 0);
    EXPECT_EQ(chain->lift, 0);
    auto toward = parseFxAnchor(halvren::testing::parseRowValue(arena, "toward(T(r = 100, up = N(d = 5)))"), arena, code);
    ASSERT_TRUE(toward);
    // r was given as a plain 100 and up as N(d = 5); both end up as number records.
    EXPECT_EQ(toward->r.d, 100);
    EXPECT_EQ(toward->up.d, 5);
    auto target = parseFxAnchor(halvren::testing::parseRowValue(arena, "target(2)"), arena, code);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->lift, 2.0f);
}

TEST(FxSteps, ColourAndShakeAtThePointOfUse) {
    // The name is unknown to tunables, so all three fallback channels must come through.
    TunableColor fallback{"missing", 255, 128, 64};
    RowRgb c = tunableColorValue(fallback, tunables, nullptr);
    EXPECT_EQ(c.red + c.green + c.blue, 255 + 128 + 64);
    RowRgb red = tunableColorValue(TunableColor{"red", 1, 2, 3}, tunables, nullptr);
    EXPECT_EQ(red.red, 200);
    // The tunable exists but is an integer, which counts as no colour, so the fallback red of 1 is
    // used.
    RowRgb notColour = tunableColorValue(TunableColor{"seven", 1, 2, 3}, tunables, nullptr);
    EXPECT_EQ(notColour.red, 1);

    struct ShakeCase {
        const char* value;
        std::int32_t counter;
    };
    // The counter never goes below 0, as -3 shows, and a real tunable is cut, 7.9 to 7. The "zero"
    // row matters because a tunable that is set to 0 must win over the fallback of 12, not be
    // treated as missing.
    const ShakeCase cases[] = {
        {"12", 12},
        {"-3", 0},
        {"adjust(\"shake\", 12)", 12},
        {"adjust(\"seven\", 12)", 7},
        {"adjust(\"zero\", 12)", 0},
        {"adjust(\"real\", 1)", 7},
    };
    for (const ShakeCase& s : cases) {
        script::Arena arena;
        RowError code{};
        auto v = readAdjustValue(halvren::testing::parseRowValue(arena, s.value), code);
        ASSERT_TRUE(v) << s.value << " #" << static_cast<int>(code);
        EXPECT_EQ(shakeCounter(*v, tunables, nullptr), s.counter) << s.value;
    }
}

TEST(FxSteps, TheTuningTableSuppliesTunables) {
    // The table must outlive the calls below, which receive its address as the context pointer.
    config::TuningTable table;
    ASSERT_TRUE(table.put("seven", config::TunableValue::ofInt(7)));
    ASSERT_TRUE(table.put("real", config::TunableValue::ofFloat(7.9f)));
    ASSERT_TRUE(table.put("shot_light_color", config::TunableValue::ofColor({10, 20, 30})));
    FxNumber n = fxNumberOf(1);
    n.adj = "real";
    n.isInt = true;
    n.div = 4;
    EXPECT_FLOAT_EQ(fxNumberValue(n, tuningTableTunable, &table), 1.75f);
    // The same record is changed from check to check, and div stays 4 throughout. Here an integer
    // 7 without isInt still gives 1.75, so the division is not an integer one.
    n.adj = "seven";
    n.isInt = false;
    EXPECT_FLOAT_EQ(fxNumberValue(n, tuningTableTunable, &table), 1.75f);
    n.adj = "shot_light_color";
    // A colour cannot serve as a number, so d = 1 is used and 1 / 4 gives 0.25.
    EXPECT_FLOAT_EQ(fxNumberValue(n, tuningTableTunable, &table), 0.25f);
    // A default LightStep already names shot_light_color. The table's 10 + 20 + 30 gives 60, where
    // the fallback would add up to 447.
    RowRgb c = tunableColorValue(LightStep{}.rgb, tuningTableTunable, &table);
    EXPECT_EQ(c.red + c.green + c.blue, 60);
}

}  // namespace
}  // namespace halvren::rules
