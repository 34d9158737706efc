#pragma once

#include <cstddef>
#include <string_view>

#include "data/mixer.h"

namespace halvren::app {

struct App;

// Fills `frames` interleaved stereo frames (2 × frames floats) with the
// mixer's output, advancing its sounds.
void feedAudio(data::Mixer& mixer, float* stereo, std::size_t frames);

// A menu or console click: "<name>.wav" from the effects archive, played at
// once when the App's sound is on; a missing sound only warns once.
void playUiClick(App& app, std::string_view name);

}  // namespace halvren::app
