#pragma once

// The strike's shared pieces: method-set tests, chained hook calls with
// their trace, and the saturating number rules.

#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "script/runtime/trait_calls.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle::strike {

inline std::int32_t saturate32(std::int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}
// Toward zero; 0 when not a number or of magnitude 2^63 or more.
inline std::int64_t truncFloat(double v) {
    if (!(std::fabs(v) < 9.2233720368547758e18)) return 0;
    return static_cast<std::int64_t>(v);
}
inline std::int32_t truncFloat32(float v) { return saturate32(truncFloat(static_cast<double>(v))); }

// One foundation method with the bit of its bare name, each found once.
struct Hook {
    std::string_view full;
    std::string_view bare;
    script::runtime::TraitHookCache method;
    script::runtime::TraitHookCache bit;
};

// Whether the object's method set has the bit of the hook's bare name.
bool defines(const script::runtime::ScriptObject& object, Hook& hook);
// Whether it has the bit of a bare method or mark name.
bool definesName(const script::runtime::ScriptObject& object, script::runtime::TraitHookCache& cache, std::string_view name);

// A chained call of the hook on the hosts, with `value` as the last of the
// arguments; the value the chain ends on, `value` without an answer. With
// a trace host, a change is traced under the bare name.
Result<std::int32_t> chainValue(state::BattleState& battle, world::state::World& world, Hook& hook,
                                script::runtime::ScriptObject* const* hosts, std::uint32_t hostCount,
                                script::ScriptValue* args, std::uint32_t count, std::int32_t value,
                                const script::runtime::ScriptObject* traceHost);

// A reference to the object, nil for none.
script::ScriptValue refOf(script::runtime::ScriptObject* object);

template <class... Parts>
void logLine(state::BattleState& battle, const Parts&... parts) {
    if (battle.log) battle.log->line(parts...);
}

}  // namespace halvren::battle::strike
