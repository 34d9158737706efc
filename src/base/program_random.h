#pragma once

// The program-wide random generator: x = x * 214013 + 2531011 (mod 2^32),
// each draw giving (x >> 16) & 0x7FFF.

#include <cstdint>

namespace halvren {

inline constexpr std::uint32_t randomMultiplier = 214013u;
inline constexpr std::uint32_t randomAddend = 2531011u;
// Eight steps at once.
inline constexpr std::uint32_t randomMultiplier8 = 4103125409u;
inline constexpr std::uint32_t randomAddend8 = 2115878600u;

// One step of the state and the value it yields.
constexpr std::uint32_t randomStep(std::uint32_t x) { return x * randomMultiplier + randomAddend; }
constexpr std::int32_t randomValue(std::uint32_t x) { return static_cast<std::int32_t>((x >> 16) & 0x7FFFu); }

// The state after n draws, in O(log n) steps.
std::uint32_t randomAdvance(std::uint32_t x, std::uint64_t n);

// The program-wide state; a program reset sets it to 0.
std::uint32_t& programRandomState();
// One draw of the program-wide generator.
std::int32_t programRandomDraw();
// Sets the program-wide state, as a sound pick that must repeat on the same tick does.
void programRandomSeed(std::uint32_t state);
// n draws of the program-wide generator, their values thrown away.
void programRandomSkip(std::uint64_t n);

// The program tick: one count over every world tick of every World; a
// program reset sets it to 0.
std::uint32_t& programTick();
}  // namespace halvren
