#pragma once

// The two dispatchers: a row call reaches its kind's parser by kind name and
// amends the earliest earlier row of its key, or is appended.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "rules/rows/extra_slots.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

// One growable row list of a builder, with an index from key hash to the
// rows of that hash in list order. The list grows on the heap (`grown`),
// freeing what it outgrew; settling copies it once, exact-size, into an
// arena, where installed views of it stay valid however the list grows on.
struct BuilderList {
    unsigned char* data = nullptr;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    std::uint32_t rowSize = 0;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> keyIndex;
    std::unique_ptr<std::max_align_t[]> grown;  // holds `data` until settled

    RowList view() const { return {data, count}; }
    void clear();
};

struct RulesBuilder {
    std::array<BuilderList, ruleSlotCount> lists;
    BuilderList& list(RuleSlot s) { return lists[static_cast<std::size_t>(s)]; }
    // The record made from the lists as they stand.
    Rules record() const;
    void clear();
};

struct ExtraRulesBuilder {
    std::array<BuilderList, extraSlotCount> lists;
    BuilderList& list(ExtraSlot s) { return lists[static_cast<std::size_t>(s)]; }
    void clear();
};

// Moves every list still on the heap into `arena`, exact-size; the views an
// install takes then live as long as the arena. Throws std::bad_alloc.
void settleBuilderLists(script::Arena& arena, RulesBuilder& builder);
void settleBuilderLists(script::Arena& arena, ExtraRulesBuilder& builder);

// The kind names in slot order, and the spec of each kind whose parser is
// built (null for the rest).
std::string_view ruleKindName(RuleSlot slot);
std::string_view extraKindName(ExtraSlot slot);
const RowKindSpec* ruleKindSpec(RuleSlot slot);
const RowKindSpec* extraKindSpec(ExtraSlot slot);

// True for the 23 rule kind names, ASCII case-insensitively.
bool isRuleRowKind(std::string_view kind);

// Parses the row and puts it into the builder: amends the earliest row of
// its key (a keyless kind: its first row) or appends. BadRow with the code
// in the cell, the builder unchanged; a kind that is no rule kind, or whose
// parser is not built, is code 22. OutOfMemory passes up.
Status parseRuleRow(script::Arena& arena, RulesBuilder& builder, const ExprNode& call, RowError& code);
Status parseExtraRow(script::Arena& arena, ExtraRulesBuilder& builder, const ExprNode& call, RowError& code);

// The same for one kind's list: one trial parse against any earlier row
// gives the key and whether the row parses at all, the index gives the
// earliest row of that key, one parse on it amends it.
Status dispatchRow(script::Arena& arena, const RowKindSpec& spec, BuilderList& list, const ExprNode& call,
                   RowError& code);
// The plain rule: every earlier row tried as base in list order. Quadratic;
// the reference the indexed path must agree with.
Status dispatchRowNaive(script::Arena& arena, const RowKindSpec& spec, BuilderList& list, const ExprNode& call,
                        RowError& code);

// Appends a finished row (for loaders that make rows themselves). The list
// grows on the heap; `arena` is the one its rows' texts live in.
Status appendBuilderRow(script::Arena& arena, const RowKindSpec& spec, BuilderList& list, const void* row);

}  // namespace halvren::rules
