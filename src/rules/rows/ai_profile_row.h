#pragma once

// How an enemy plans its turn: the plan, the scoring table and the weights
// that override the plan's own, per fighter or battle class.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "rules/rows/typed_row.h"
#include "rules/rules.h"

namespace halvren::rules {

struct AiProfileRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::AiProfile;
    NameOrId fighter;
    std::string_view className;
    std::string_view genericAi;
    std::string_view profile;
    std::string_view scoring;
    std::string_view note;
    std::int32_t battleClass = 0;
    OptInt attackWeight;
    OptInt threatWeight;
    OptInt opponentDistanceWeight;
    OptInt guardDistanceWeight;
    OptInt mode;  // the AiMode number
    OptInt damageBonus;
    OptInt allyPenalty;
    OptInt lock;
    OptInt monitor;
    OptInt decoyPull;
    OptBool decoys;
    OptBool stepAway;
    OptBool threat;
};

// readRowBool with the present flag set.
Result<OptBool> readRowOptBool(const ExprNode& node, RowError& code);


}  // namespace halvren::rules
