#include "rules/rules.h"

#include "base/program_state.h"

namespace halvren::rules {

namespace {

struct RulesState {
    Rules loaded;
    const Rules* active = nullptr;
    std::uint32_t generation = 0;
    bool projectMode = false;
};

RulesState& state() {
    static RulesState s;
    return s;
}

}  // namespace

const Rules& builtinRules() {
    static const Rules builtin;
    return builtin;
}

const Rules& activeRules() {
    const Rules* active = state().active;
    return active ? *active : builtinRules();
}

std::uint32_t rulesGeneration() { return state().generation; }

bool projectMode() { return state().projectMode; }
void setProjectMode(bool on) { state().projectMode = on; }

void resetRules() {
    RulesState& s = state();
    // Readers switch before anything the loaded record points to goes away.
    s.generation += 1;
    s.active = &builtinRules();
    s.projectMode = false;
    s.loaded = builtinRules();
}

namespace {
// A reset keeps the generation going up, so caches built before it rebuild.
const bool rulesReset = registerProgramStateReset(resetRules);
}  // namespace

}  // namespace halvren::rules
