#pragma once

#include <string>

#include "support/temp_dir.h"

namespace halvren::testing {

// A folder laid out like an installed Vardun: `dat/common/other.dat` and one
// level archive `dat/<level>/sprite.dat` holding a background.
void writeVardunFolder(const std::string& folder, const std::string& level = "port");

// A .hvs text that gives the seven rows every project must have: a game
// block with start, music, anims and holds, and the Windows, MainMenu and
// UiSounds rows.
const char* requiredProjectRows();

// A project's game block for a battle level: it starts at `start` with the
// party `party` (names separated by commas) and names the battle music.
std::string battleGameBlock(const std::string& start, const std::string& party);

// The Windows, MainMenu and UiSounds rows a project needs beside its game block.
std::string projectUiRows();

// A project folder: `halvren.mod` with the given text and `src/main.hvs`
// holding the required rows.
void writeProjectFolder(const std::string& folder, const std::string& manifest);

}  // namespace halvren::testing
