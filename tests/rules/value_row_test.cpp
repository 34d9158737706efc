/*
 * Parses value rows from text and checks both the stored result and the numeric error code. The
 * first tests call parseRow directly, with or without a base row to fill gaps; the ValueDispatch
 * fixture sends rows through parseRuleRow into one builder, where a later row can amend or replace
 * an earlier one with the same key. The last test pins the built-in rows to their key order.
 */
#include "rules/rows/row_kind.h"
#include "rules/rows/value_row.h"

#include <gtest/gtest.h>

#include "rules/rows/dispatch.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// Failing cases leave key and value at {} and 0; the loop does not read them when code is zero or
// more.
struct ValueCase {
    const char* row;
    int code;  // -1: parses
    ValueKey key;
    std::int32_t value;
};

TEST(ValueRow, ParseWithoutBase) {
    // Argument names match in any case and the last duplicate wins, so Value = 1, value = 2 gives
    // 2. Key words are exact: crit_pm parses, bare or quoted, but CRIT_PM gives 7. With no base
    // both fields are required, hence 2 when either is absent.
    const ValueCase cases[] = {
        {"Value(name = crit_pm, value = 1500)", -1, ValueKey::crit_pm, 1500},
        {"Value(name = \"crit_pm\", value = 1500)", -1, ValueKey::crit_pm, 1500},
        {"value(NAME = rage_pm, Value = 1, value = 2)", -1, ValueKey::rage_pm, 2},
        {"Value(name = back_bonus, value = -3)", -1, ValueKey::back_bonus, -3},
        {"Value(name = idle_ticks, value = -50)", -1, ValueKey::idle_ticks, -50},
        {"Value(name = lose_on_hero_death, value = 0)", -1, ValueKey::lose_on_hero_death, 0},
        {"Value(name = CRIT_PM, value = 1500)", 7, {}, 0},
        {"Value(name = crit, value = 1)", 7, {}, 0},
        {"Value(name = 7, value = 1)", 15, {}, 0},
        {"Value(value = 5)", 2, {}, 0},
        {"Value(name = rage_pm)", 2, {}, 0},
        {"Value()", 2, {}, 0},
        {"Value(crit_pm, value = 1)", 0, {}, 0},
        {"Value(name = crit_pm, value = 1.5)", 13, {}, 0},
        {"Value(name = crit_pm, valu = 1)", 1, {}, 0},
        {"Value(note = \"x\", name = crit_pm, value = 1)", 1, {}, 0},
    };
    for (const ValueCase& c : cases) {
        script::Arena arena;
        RowError code = RowError::notAValue;
        auto row = parseRow<ValueRow>(testing::parseRowCall(arena, c.row), nullptr, code);
        if (c.code < 0) {
            ASSERT_TRUE(row) << c.row << " code " << static_cast<int>(code);
            EXPECT_EQ(row->key, c.key) << c.row;
            EXPECT_EQ(row->value, c.value) << c.row;
            EXPECT_TRUE(row->note.empty());
        } else {
            ASSERT_FALSE(row) << c.row;
            EXPECT_EQ(row.error(), Error::BadRow);
            EXPECT_EQ(static_cast<int>(code), c.code) << c.row;
        }
    }
}

TEST(ValueRow, BaseSuppliesTheValueButNeverTheKey) {
    script::Arena arena;
    // The base holds a key too, yet the row without a name still fails below: a key has to be
    // written in the row itself.
    const ValueRow base{"built-in note", 2500, ValueKey::rage_pm};
    RowError code = RowError::notAValue;
    auto amended = parseRow<ValueRow>(testing::parseRowCall(arena, "Value(name = rage_pm)"), &base, code);
    ASSERT_TRUE(amended);
    EXPECT_EQ(amended->value, 2500);
    EXPECT_EQ(amended->note, "built-in note");
    auto noKey = parseRow<ValueRow>(testing::parseRowCall(arena, "Value(value = 5)"), &base, code);
    ASSERT_FALSE(noKey);
    EXPECT_EQ(code, RowError::missingField);
}

class ValueDispatch : public ::testing::Test {
protected:
    // Each row sees what the rows before it left in the builder, so their order matters. The
    // result is a copy, taken while rules is still in scope; codes uses -1 for success, as
    // ValueCase does.
    std::vector<ValueRow> load(std::initializer_list<const char*> rows, std::vector<int>* codes = nullptr) {
        for (const char* text : rows) {
            RowError code = RowError::notAValue;
            Status done = parseRuleRow(arena, builder, testing::parseRowCall(arena, text), code);
            if (codes) codes->push_back(done ? -1 : static_cast<int>(code));
        }
        Rules rules = builder.record();
        RowView<ValueRow> view = rules.view<ValueRow>();
        return {view.begin(), view.end()};
    }
    script::Arena arena;
    RulesBuilder builder;
};

TEST_F(ValueDispatch, AmendReplaceAndFail) {
    // The first rage_pm row has no value and the builder holds no row to take one from, so it
    // gives 2. Once 2500 is stored the same text succeeds and keeps 2500. The last row fails with
    // 13 and leaves crit_pm at 2.
    std::vector<int> codes;
    auto rows = load({"Value(name = rage_pm)", "Value(name = rage_pm, value = 2500)", "Value(name = crit_pm, value = 1)",
                      "Value(name = rage_pm)", "Value(value = 5)", "Value(name = crit_pm, value = 2)",
                      "Value(name = crit_pm, value = x)"},
                     &codes);
    EXPECT_EQ(codes, (std::vector<int>{2, -1, -1, -1, 2, -1, 13}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key, ValueKey::rage_pm);
    EXPECT_EQ(rows[0].value, 2500);
    EXPECT_EQ(rows[1].key, ValueKey::crit_pm);
    EXPECT_EQ(rows[1].value, 2);

    // Recording a second time still yields the rows, and a key without a row gives the caller's
    // fallback, 77.
    Rules rules = builder.record();
    EXPECT_EQ(ruleValue(rules, ValueKey::crit_pm, 0), 2);
    EXPECT_EQ(ruleValue(rules, ValueKey::party_max, 77), 77);
}

TEST(ValueRow, BuiltinRows) {
    const std::int32_t expected[] = {1800, 6, 200, 5, 100, 10, 1200, 2000, 2, 4, 10, 1};
    RowView<ValueRow> rows = builtinRows<ValueRow>();
    ASSERT_EQ(rows.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        // A row's index equals its key's number, so inserting a key shifts the expected list from
        // there on.
        EXPECT_EQ(static_cast<std::size_t>(rows[i].key), i);
        EXPECT_EQ(rows[i].value, expected[i]);
        EXPECT_TRUE(rows[i].note.empty());
    }
    EXPECT_EQ(valueKeyWords().find("counter_step")->number, 10);
}

}  // namespace
}  // namespace halvren::rules
