/*
 * Compares the jump over n steps with n single steps, then checks that draws and spent cloud draws
 * move one program-wide state, which a reset puts back to 0.
 */
#include "base/program_random.h"

#include <gtest/gtest.h>

#include "base/program_state.h"
#include "rules/cloud_draws.h"

namespace halvren {
namespace {

TEST(ProgramRandom, AdvanceEqualsSingleDraws) {
    for (std::uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
        // 7, 8 and 9 lie around the step of 8, which has a multiplier and an addend of its own,
        // checked below.
        for (std::uint64_t n : {0u, 1u, 7u, 8u, 9u, 1000u}) {
            std::uint32_t x = seed;
            for (std::uint64_t i = 0; i < n; ++i) x = randomStep(x);
            EXPECT_EQ(randomAdvance(seed, n), x) << seed << " by " << n;
        }
        EXPECT_EQ(randomAdvance(seed, 8), seed * randomMultiplier8 + randomAddend8);
    }
    // The period is 2^32: a full turn comes back.
    EXPECT_EQ(randomAdvance(12345u, std::uint64_t{1} << 32), 12345u);
}

TEST(ProgramRandom, DrawsAndCloudsMoveTheProgramState) {
    resetProgramState();
    EXPECT_EQ(programRandomState(), 0u);
    // A draw steps the state first and takes its value from the new state.
    EXPECT_EQ(programRandomDraw(), randomValue(randomStep(0)));
    const std::uint32_t after = programRandomState();
    rules::CloudStep three, five, none;
    three.randDraws = 3;
    five.randDraws = 5;
    rules::spendCloudDraws(three);
    rules::spendCloudDraws(five);
    rules::spendCloudDraws(none);
    // 3 + 5 + 0 draws make 8 steps.
    EXPECT_EQ(programRandomState(), randomAdvance(after, 8));
    resetProgramState();
    EXPECT_EQ(programRandomState(), 0u);
}

}  // namespace
}  // namespace halvren
