#pragma once

// The values that steer a fighter's plan: the AiProfile rows that apply to
// it, the AiScoring row they name and the Enemy.AiProfile answer over both;
// the Abilities row that applies to a fighter; battle-class numbers of names.

#include <cstdint>
#include <optional>
#include <string_view>

#include "classic/object_row_cache.h"
#include "rules/rows/ability_rows.h"
#include "rules/rows/ai_profile_row.h"
#include "rules/rows/scoring_rows.h"
#include "script/runtime/runtime.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::combat::ai {

// The words of a fighter's `ai` text.
enum class GenericAi : std::uint8_t { standard = 0, focused = 1, sleep_hunter = 2, stationary = 3 };

// The fighter's `ai` text; empty when missing or not a text.
std::string_view aiVarText(script::runtime::ScriptObject& fighter);
// Its word, ASCII case-insensitively; any other text is standard.
GenericAi genericAiOf(std::string_view text);

// The battle-class number of a name: "generic" 100; in a project the
// FNV-1a hash of the lower-cased name folded into 0x10000..0x3FFFFFFF; else
// the classic battle-class table. None for a classic name outside it.
std::optional<std::int32_t> aiProfileId(std::string_view name);

// The AiProfile values of the rows that apply: the class row of the
// fighter's key (an enemy's battle class; 0 otherwise), then for an enemy
// the row naming it best; defaults filled, `scoring` "generic" when none
// gives one.
rules::AiProfileRow resolveProfileRow(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter,
                                      bool isEnemy);
// The AiScoring row of a scoring name among the loaded rows while they are
// current, else the built-in ones: an empty name takes the first row without
// a name; no row of the name, or current rows that are empty, the built-in "generic".
const rules::AiScoringRow& scoringRowNamed(std::string_view name);

// A fighter's AI values for one plan.
struct PlanProfile {
    rules::AiProfileRow values;  // its `scoring`: the name the plan used
    rules::AiScoringRow scoring;
    std::int32_t carried = 0;  // a scoring value no row field sets
};
// The row values, then for an enemy whose components answer Enemy.AiProfile
// the answer's scoring name, the scoring row, and the answer's other given
// fields over both (keys and enum words compared exactly). Never fails.
PlanProfile resolveAiProfile(world::state::World& world, script::runtime::ScriptObject& fighter, bool isEnemy);

// The Abilities row naming the key best (object name 3, class name or alias
// 2, classic id 1; the earlier on ties); none without one.
const rules::AbilitiesRow* findAbilitiesRow(const classic::ObjectRowKey& key);
// The row naming the fighter; else, with Vardun's data, the stationary row
// for a stationary generic fighter; else its battle class's row; else the
// row of defaults.
const rules::AbilitiesRow& fighterAbilities(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter);

}  // namespace halvren::combat::ai
