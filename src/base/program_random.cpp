#include "base/program_random.h"

#include "base/program_state.h"

namespace halvren {

namespace {

std::uint32_t gState = 0;
std::uint32_t gTick = 0;
const bool kReset = registerProgramStateReset([] {
    gState = 0;
    gTick = 0;
});

}  // namespace

std::uint32_t randomAdvance(std::uint32_t x, std::uint64_t n) {
    // Square the affine step (a, c) per bit of n and apply the set bits.
    std::uint32_t a = randomMultiplier;
    std::uint32_t c = randomAddend;
    while (n) {
        if (n & 1u) x = x * a + c;
        c = a * c + c;
        a = a * a;
        n >>= 1;
    }
    return x;
}

std::uint32_t& programRandomState() {
    (void)kReset;
    return gState;
}

std::int32_t programRandomDraw() {
    gState = randomStep(gState);
    return randomValue(gState);
}

void programRandomSeed(std::uint32_t state) { gState = state; }

void programRandomSkip(std::uint64_t n) { gState = randomAdvance(gState, n); }

std::uint32_t& programTick() {
    (void)kReset;
    return gTick;
}

}  // namespace halvren
