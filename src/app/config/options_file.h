#pragma once

// options.cfg in the saves folder: the player's sound, shadow and gamma options.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace halvren::config {

// The five values the in-game options pages change. At run time they live in
// the Mixer (the three volumes) and the App (shadows, gamma); this record is
// how they travel to and from options.cfg.
struct OptionValues {
    float sfx = 1.0f;
    float music = 1.0f;
    float voice = 1.0f;
    bool shadows = true;
    float gamma = 100.0f;
};

// HALVREN_SAVES (an empty value counts as unset), else APPDATA/Halvren/saves;
// none without either, or when the path exceeds 512 bytes.
std::optional<std::string> findSavesFolder();

// "<saves folder>/options.cfg", or NoSpaceLeft beyond 512 bytes.
Result<std::string> optionsFilePath(std::string_view savesFolder);

// Applies the lines of options.cfg to the values; lines that do not parse are ignored.
void parseOptionsText(std::string_view text, OptionValues& values);
std::string formatOptionsText(const OptionValues& values);

// Reads options.cfg of the saves folder over the values; a missing or
// unreadable file (4,096 bytes or more) leaves them.
void readOptionsFile(const std::optional<std::string>& savesFolder, OptionValues& values);

// Writes options.cfg, creating the saves folder; problems are the warning
// "options: " and the error's name.
void writeOptionsFile(const std::optional<std::string>& savesFolder, const OptionValues& values);

}  // namespace halvren::config
