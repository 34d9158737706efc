#include "base/program_state.h"

#include <vector>

namespace halvren {

namespace {

struct Registry {
    std::vector<ProgramStateReset> resets;
    std::uint64_t generation = 0;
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
    for (auto it = r.resets.rbegin(); it != r.resets.rend(); ++it) (*it)();
    ++r.generation;
}

std::uint64_t programGeneration() { return registry().generation; }

}  // namespace halvren
