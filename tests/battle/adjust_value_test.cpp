/*
 * Evaluates adjust values, a constant plus up to two named terms, against a table of tunables
 * filled by the fixture. A term counts its tunable as an integer, or its own default when the name
 * is missing or holds a colour.
 */
#include "battle/adjust_value.h"

#include <gtest/gtest.h>

#include "app/config/tuning.h"

namespace halvren::battle {
namespace {

using rules::AdjustTerm;
using rules::AdjustValue;

class AdjustValueTest : public ::testing::Test {
protected:
    // The table is program-wide, so it is emptied before and after each test. 1e12 is beyond int32
    // but within 64 bits, and 1e30 is beyond both.
    void SetUp() override {
        app::clearTunables();
        ASSERT_TRUE(app::setTunable("i", app::TunableValue::ofInt(30)));
        ASSERT_TRUE(app::setTunable("f", app::TunableValue::ofFloat(-2.9f)));
        ASSERT_TRUE(app::setTunable("c", app::TunableValue::ofColor({1, 2, 3})));
        ASSERT_TRUE(app::setTunable("big", app::TunableValue::ofFloat(1e12f)));
        ASSERT_TRUE(app::setTunable("small", app::TunableValue::ofFloat(-1e12f)));
        ASSERT_TRUE(app::setTunable("huge", app::TunableValue::ofFloat(1e30f)));
        ASSERT_TRUE(app::setTunable("max", app::TunableValue::ofInt(2147483647)));
    }
    void TearDown() override { app::clearTunables(); }
};

AdjustValue value(std::int32_t constant, AdjustTerm first = {}, AdjustTerm second = {}) {
    return {first, second, constant};
}
// The last field marks the term as present.
AdjustTerm term(std::string_view name, std::int32_t fallback, bool negated = false) {
    return {name, fallback, negated, true};
}

TEST_F(AdjustValueTest, TermsFromTheTable) {
    struct Case {
        AdjustValue v;
        std::int32_t expected;
    };
    // Each term is brought into int32 first, then the sum wraps: 1 + 30 - 2 = 29, but 1 +
    // 2147483647 gives the lowest int32, and the lowest minus 30 gives 2147483618. The lowest is
    // spelt -2147483647 - 1 because 2147483648 does not fit an int.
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
}  // namespace halvren::battle
