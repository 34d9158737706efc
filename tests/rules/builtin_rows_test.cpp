#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "rules/rows/dispatch.h"
#include "rules/rules.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// Every built-in row, printed and parsed again without a base, prints the
// same: the printer writes every field a parse needs, in a form it reads.
TEST(BuiltinRows, ReadBackAsPrinted) {
    script::Arena arena;
    const Rules& builtin = builtinRules();
    for (std::size_t slot = 0; slot < ruleSlotCount; ++slot) {
        const RowKindSpec* spec = ruleKindSpec(static_cast<RuleSlot>(slot));
        ASSERT_NE(spec, nullptr) << ruleKindName(static_cast<RuleSlot>(slot));
        const RowList& list = builtin.slots[slot];
        std::vector<std::max_align_t> again(spec->rowSize / sizeof(std::max_align_t) + 1);
        for (std::size_t i = 0; i < list.count; ++i) {
            const void* row = static_cast<const unsigned char*>(list.rows) + i * spec->rowSize;
            std::string text;
            ASSERT_TRUE(writeRowText(text, *spec, row));
            RowError code = RowError::notAValue;
            ASSERT_TRUE(spec->parseRow(arena, testing::parseRowCall(arena, text), nullptr, again.data(), code))
                << text << " code " << static_cast<int>(code);
            std::string back;
            ASSERT_TRUE(writeRowText(back, *spec, again.data()));
            EXPECT_EQ(back, text);
        }
    }
}

}  // namespace
}  // namespace halvren::rules
