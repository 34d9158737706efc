#pragma once

// The program-wide draws that a played cloud step spends.

#include <cstdint>

#include "base/program_random.h"
#include "rules/rows/fx_steps.h"

namespace halvren::rules {

inline void spendCloudDraws(const CloudStep& cloud) {
    programRandomSkip(cloud.randDraws > 0 ? static_cast<std::uint64_t>(cloud.randDraws) : 0);
}

}  // namespace halvren::rules
