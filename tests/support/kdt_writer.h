#pragma once

#include <string>
#include <vector>

namespace halvren::testing {

// An adjust.kdt container: each text becomes one scrambled record (length,
// then the bytes XORed with the running key), and a zero length ends it.
std::string buildTuningFile(const std::vector<std::string>& records, bool endMarker = true);

}  // namespace halvren::testing
