#pragma once

#include <cstddef>

namespace halvren::app {

// Fills `frames` interleaved stereo frames (2 × frames floats) with the
// mixer's output. Silence until the mixer is connected.
void feedAudio(float* stereo, std::size_t frames);

}  // namespace halvren::app
