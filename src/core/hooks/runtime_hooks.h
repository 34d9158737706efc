#pragma once

// The runtime's hooks as a level start installs them, and the engine's
// answers for the ability components.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "core/hooks/engine_hooks.h"
#include "core/hooks/source_name.h"
#include "script/runtime/runtime.h"

namespace halvren::world::state {
struct World;
}
namespace halvren::battle::state {
struct BattleState;
struct FighterSlot;
}

namespace halvren::core {

struct AbilityComponent {
    std::string_view name;
    std::array<std::uint64_t, 4> bits{};  // the foundation names it answers
    std::uint8_t index = 0;
};
using AbilityTable = std::array<AbilityComponent, kAbilityCount>;

// Built once per run from the foundation's bit names; a name the foundation
// lacks stops the program.
const AbilityTable& resolveNativeMarkBits();

// Installs the seven hooks with the World as context and sets their present
// flags; `sources` (kept by the caller) answers the classic compiler's
// source texts. Also stores the World's registry (the checker's layouts and
// enums) and the ability table beside them.
void installRuntimeHooks(world::state::World& world, SourceNameContext& sources);

// The host kind of an object by its engine record ("object" without one).
std::string_view hostKindHook(void* world, const script::runtime::ScriptObject& object);
// The battle's own variables of a fighter.
std::optional<script::ScriptValue> hostVariableHook(void* world, script::runtime::ScriptObject& object, std::string_view field);
// inventory, equipped, party_slot, skill, ai_profile, forced_target, reward.
Result<script::ScriptValue> nativeMethodHook(void* world, script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject* acting,
                                             std::string_view method, const script::ScriptValue* args,
                                             std::uint32_t count);
Result<script::runtime::CallResult> abilityComponentHook(void* world, script::runtime::ScriptRuntime& runtime,
                                                        script::runtime::ScriptObject& component, std::uint8_t ability,
                                                        std::string_view method, script::ScriptValue* args,
                                                        std::uint32_t count);

// The tile `right` and `ahead` of a fighter by its facing.
Tile relativeTile(world::state::World& world, script::runtime::ScriptRuntime& runtime, const battle::state::FighterSlot& slot,
                  std::int32_t right, std::int32_t ahead);
// A neutral fighter without cnt_itm stands there.
bool isObstacleAt(const battle::state::BattleState& battle, std::int32_t x, std::int32_t y);

}  // namespace halvren::core
