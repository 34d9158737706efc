#pragma once

// The battle log's shared lines: the trace of a chained hook's change to a number.

#include <cstdint>
#include <string_view>

#include "battle/state/battle_state.h"

namespace halvren::battle {

// One change a chained hook made to a number.
struct HookTrace {
    std::string_view method;  // the bare name: HitChance, Armor …
    std::string_view host;    // the hook host's object name
    std::int32_t before = 0;
    std::int32_t after = 0;
};

// "  <method> <host>: <before> -> <after>"; nothing without a writer.
void traceChainChange(state::BattleLogWriter* writer, const HookTrace& trace);

}  // namespace halvren::battle
