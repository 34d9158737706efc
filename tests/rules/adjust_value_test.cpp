/*
 * Checks how an adjustment, made of up to two named terms and a constant, comes out as one int32.
 * SetUp fills the shared table of tunables that the terms look their names up in, and TearDown
 * empties it again. The cases then pass through evalAdjustValue one by one, so each expected
 * number must be read together with the values set in SetUp.
 */
#include "rules/adjust_value.h"

#include <gtest/gtest.h>

#include "app/config/tuning.h"

namespace halvren::rules {
namespace {


class AdjustValueTest : public ::testing::Test {
protected:
    // The table is cleared first so that leftovers can't decide a lookup. "missing" must stay
    // unset, because two cases rely on its fallback.
    void SetUp() override {
        config::clearTunables();
        ASSERT_TRUE(config::setTunable("i", config::TunableValue::ofInt(30)));
        ASSERT_TRUE(config::setTunable("f", config::TunableValue::ofFloat(-2.9f)));
        ASSERT_TRUE(config::setTunable("c", config::TunableValue::ofColor({1, 2, 3})));
        ASSERT_TRUE(config::setTunable("big", config::TunableValue::ofFloat(1e12f)));
        ASSERT_TRUE(config::setTunable("small", config::TunableValue::ofFloat(-1e12f)));
        ASSERT_TRUE(config::setTunable("huge", config::TunableValue::ofFloat(1e30f)));
        ASSERT_TRUE(config::setTunable("max", config::TunableValue::ofInt(2147483647)));
    }
    void TearDown() override { config::clearTunables(); }
};

AdjustValue value(std::int32_t constant, AdjustTerm first = {}, AdjustTerm second = {}) {
    return {first, second, constant};
}
// The last true marks the term as present. The final case spells its term out with false there,
// and so gives 9 instead of 9 + 30 = 39.
AdjustTerm term(std::string_view name, std::int32_t fallback, bool negated = false) {
    return {name, fallback, negated, true};
}

TEST_F(AdjustValueTest, TermsFromTheTable) {
    struct Case {
        AdjustValue v;
        std::int32_t expected;
    };
    // Limits apply to a term before the sum, and the sum itself wraps: 1 + 2147483647 lands on the
    // lowest int32, and the lowest int32 minus 30 on 2147483618.
    const Case cases[] = {
        {value(5), 5},
        {value(5, term("i", 1)), 35},
        {value(40, term("i", 1, true)), 10},
        {value(0, term("f", 1)), -2},              // truncated toward zero
        {value(0, term("c", 7)), 7},               // a colour gives the default
        {value(0, term("missing", -4)), -4},
        {value(1, term("i", 0), term("missing", 2, true)), 29},
        {value(0, term("big", 0)), 2147483647},    // held within the int32 range
        {value(0, term("small", 0)), -2147483647 - 1},
        {value(3, term("huge", 9)), 3},            // beyond 64 bits: 0
        {value(1, term("max", 0)), -2147483647 - 1},  // the sum wraps
        {value(-2147483647 - 1, term("i", 0, true)), 2147483618},
        {value(9, {"i", 0, false, false}), 9},     // an absent term counts nothing
    };
    for (const Case& c : cases) EXPECT_EQ(evalAdjustValue(c.v), c.expected);
}

}  // namespace
}  // namespace halvren::rules
