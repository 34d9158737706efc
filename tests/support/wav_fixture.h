#pragma once

// A 16-bit mono PCM WAV file's bytes, for tests that need a decodable sound.

#include <cstdint>
#include <string>
#include <vector>

namespace halvren::testing {

// The samples at 22,050 Hz, as the RIFF format lays them out.
std::string wavBytes(const std::vector<std::int16_t>& samples);

}  // namespace halvren::testing
