#pragma once

// Whether sound is wanted and the float stereo audio stream the run loop fills.

#include <cstdint>
#include <vector>

#include "app/config/command_line.h"
#include "base/result.h"
#include "data/sound/mixer.h"

struct SDL_AudioStream;

namespace halvren::app {

// Sound is wanted unless muted (HALVREN_MUTE present or --mute) or a batch
// or scripted run (--frames, --input, --shot).
bool soundWanted(const config::CommandLineOptions& options, bool muteVariablePresent);

// --no-sfx or HALVREN_NO_SFX mute the sfx and voice categories.
bool sfxAndVoiceMuted(const config::CommandLineOptions& options, bool noSfxVariablePresent);

// Opens the default playback device's stream: float32 stereo 44,100 Hz, no
// callback, resumed. SdlInit when the audio subsystem fails, Sdl when the
// device does, each after the warning "audio: " and SDL's text.
Result<SDL_AudioStream*> openAudioStream();

// Sample frames to keep queued at a pace: 44,100 × max(60, 2 × 1,000 / pace) / 1,000.
std::uint32_t audioTopUpTarget(std::uint32_t pace);

// Queues mixed chunks of at most 1,024 frames until the target is reached;
// a failed stream call ends the top-up for this frame.
void topUpAudio(data::Mixer& mixer, SDL_AudioStream* stream, std::uint32_t pace);

// Appends one 30th of a second (1,470 stereo frames) of mix to the dump.
Status appendMixDump(data::Mixer& mixer, std::vector<float>& samples);

}  // namespace halvren::app
