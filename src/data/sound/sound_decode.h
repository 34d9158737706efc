#pragma once

// Decodes sound data of any format.

#include <string_view>

#include "base/result.h"
#include "data/sound/sound.h"

namespace halvren::data {

// Decodes a whole sound file in memory: "RIFF" data as WAV, anything else as
// MP3. Errors: BadAudio, UnsupportedChannels, OutOfMemory.
Result<Sound> decodeSoundData(std::string_view bytes);

}  // namespace halvren::data
