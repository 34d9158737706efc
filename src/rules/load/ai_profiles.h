#pragma once

// AI profile blocks: `ai_profile name [: base] { ... }`. Each becomes an
// AiScoring row; each fighter, hero or game block that picks one with its
// `ai_profile` field gets an AiProfile row.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "rules/load/pending_rows.h"

namespace halvren::rules {

struct AiProfileEntry {
    std::string_view module;
    const script::DataBlock* block = nullptr;
};

// Qualified block name to its profile; a later declaration of a name
// replaces the earlier one. Lives for one load.
using AiProfileMap = std::unordered_map<std::string_view, AiProfileEntry>;

// A profile's field after its bases are applied.
struct ResolvedField {
    std::string_view name;
    script::ExprNode* value = nullptr;
};

// Every top-level `ai_profile` declaration of every file, in file, module
// and declaration order. OutOfMemory only.
Status buildAiProfileMap(script::Arena& arena, const std::vector<ParsedFile>& files, AiProfileMap& map);

// Looks `reference` up (then `defaultModule`::reference), applies its bases
// (at most 16 deep) and appends the resolved fields. False when not found.
Result<bool> resolveAiProfileBlock(script::Arena& arena, const AiProfileMap& map, std::string_view reference,
                                   std::string_view defaultModule, int depth, std::vector<ResolvedField>& fields);

// The first rows of a top-level block: an `ai_profile` block's AiScoring
// row; for a `fighter`, `hero` or `game` block with an `ai_profile` field,
// the AiProfile row of the profile it picks (or a warning). Nothing for
// other blocks. OutOfMemory only.
Status appendAiProfileRows(script::Arena& arena, const AiProfileMap& map, std::string_view moduleName,
                           const script::DataBlock& block, PendingRows& rows);

}  // namespace halvren::rules
