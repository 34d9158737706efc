/*
 * Zeroes two floats per frame, so 512 frames clear 1,024 floats.
 */
#include "app/audio_feed.h"

#include <algorithm>

namespace halvren::app {

void feedAudio(float* stereo, std::size_t frames) { std::fill(stereo, stereo + 2 * frames, 0.0f); }

}  // namespace halvren::app
