/*
 * Copies each rule kind's built-in row list into its slot, leaving slots of kinds without one
 * untouched.
 */
#include "rules/rows/builtin_game_rows.h"

#include "rules/rows/row_kind.h"

namespace halvren::rules {

void putBuiltinRuleRows(Rules& rules) {
    for (std::size_t i = 0; i < ruleSlotCount; ++i) {
        const RowKindSpec* spec = ruleKindSpec(static_cast<RuleSlot>(i));
        if (spec->builtins) rules.slots[i] = spec->builtins();
    }
}

}  // namespace halvren::rules
