#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace halvren::testing {

// Writes `head` at the start of `path` and extends the file with a hole to
// `size` bytes, so that a test can hand the engine gigabytes that take no
// disk. Creates the folders.
void writeSparseFile(const std::string& path, std::string_view head, std::uint64_t size);

// How much the process's peak resident memory grew while `run` ran, in bytes
// (0 when it stayed under an earlier peak).
std::uint64_t peakMemoryGrowth(const std::function<void()>& run);

}  // namespace halvren::testing
