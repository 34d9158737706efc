#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/sample_level.h"

// The sample game's sounds and intro video, made by the ffmpeg tool (never by
// hand) when it is installed; without it the sample game is silent and has
// no video.
namespace halvren::testing {

// Whether the ffmpeg tool can be run.
bool sampleMediaToolPresent();

// common/sound.dat: the menu click "menu1.wav" and "click.wav";
// common/voice.dat: the menu music "menu.mp3". Empty without the tool.
std::vector<SampleArchiveEntry> sampleSoundEntries();

// The name of the sample video in the `avi` folder, and its size.
inline constexpr const char* kSampleVideo = "intro.avi";
inline constexpr int kSampleVideoWidth = 160;
inline constexpr int kSampleVideoHeight = 120;

// Writes `<folder>/avi/intro.avi` (2 s, 15 pictures a second, with sound),
// whole or not at all. False without the tool or when it fails.
bool writeSampleVideo(const std::string& folder);

}  // namespace halvren::testing
