/*
 * Keeps the reset functions and the generation counter in one registry, which registration fills
 * and resetProgramState walks backwards.
 */
#include "base/program_state.h"

#include <vector>

namespace halvren {

namespace {

struct Registry {
    std::vector<ProgramStateReset> resets;
    std::uint64_t generation = 0;
    bool resetting = false;
};

// Built on first use: owners register during static initialisation.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

bool registerProgramStateReset(ProgramStateReset reset) {
    registry().resets.push_back(reset);
    return true;
}

void resetProgramState() {
    Registry& r = registry();
    r.resetting = true;
    for (auto it = r.resets.rbegin(); it != r.resets.rend(); ++it) (*it)();
    r.resetting = false;
    ++r.generation;
}

std::uint64_t programGeneration() { return registry().generation; }

std::uint64_t advanceProgramGeneration() {
    Registry& r = registry();
    // A table replaced during a reset adds no generation of its own: at generation 5 it is told 6,
    // which the single increment after the loop reaches.
    if (r.resetting) return r.generation + 1;
    return ++r.generation;
}

}  // namespace halvren
