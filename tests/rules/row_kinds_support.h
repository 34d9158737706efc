#pragma once

// Loads row texts through the rule dispatcher, as a project load does.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "rules/rows/dispatch.h"
#include "support/row_calls.h"

namespace halvren::rules::testing_rows {

struct CodeCase {
    const char* row;
    int code;  // -1: taken
};

class RuleRowsTest : public ::testing::Test {
protected:
    // Each row alone, into an empty builder: its code.
    void expectCodes(std::initializer_list<CodeCase> cases) {
        for (const CodeCase& c : cases) EXPECT_EQ(codeAlone(c.row), c.code) << c.row;
    }
    // The code of each row in order: -1 when it was taken.
    std::vector<int> load(std::initializer_list<const char*> rows) {
        std::vector<int> codes;
        for (const char* text : rows) {
            RowError code = RowError::notAValue;
            Status done = parseRuleRow(arena, builder, halvren::testing::parseRowCall(arena, text), code);
            EXPECT_TRUE(done || done.error() == Error::BadRow) << text;
            codes.push_back(done ? -1 : static_cast<int>(code));
        }
        return codes;
    }
    // The code of one row loaded into an empty builder.
    int codeAlone(const char* text) {
        builder.clear();
        return load({text})[0];
    }
    template <class Row>
    RowView<Row> rows() {
        record = builder.record();
        return record.view<Row>();
    }
    std::string printed(const RowKindSpec& spec, const void* row) {
        std::string out;
        EXPECT_TRUE(writeRowText(out, spec, row));
        return out;
    }

    script::Arena arena;
    RulesBuilder builder;
    Rules record;
};

}  // namespace halvren::rules::testing_rows
