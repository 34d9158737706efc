#pragma once

// halvren.cfg: the settings record, its text form and the settings folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/config/command_line.h"
#include "base/log.h"
#include "base/path_field.h"
#include "base/result.h"

namespace halvren::config {

enum class ScalingMode : std::uint8_t { integer = 0, sharp = 1, smooth = 2, stretch = 3, adaptive = 4, stretchBlur = 5 };

std::string_view scalingModeWord(ScalingMode mode);
std::string_view upscaleModeWord(UpscaleMode mode);
std::string_view logLevelWord(LogLevel level);

// The values of halvren.cfg.
struct Settings {
    PathField gamePath;
    PathField package;
    std::uint32_t fpsLimit = 60;
    std::uint32_t fpsBackground = 15;
    ScalingMode scaling = ScalingMode::integer;
    bool hires = true;
    UpscaleMode upscale = UpscaleMode::xbr;
    bool fullscreen = false;
    bool debug = false;
    LogLevel log = LogLevel::warn;
    bool pauseBackground = true;
    bool console = false;
    bool launcher = true;
};

// Where the settings live: folder and file path, each possibly none.
struct SettingsPaths {
    std::optional<std::string> folder;
    std::optional<std::string> file;
    // The file exists but could not be read: the run goes on with the
    // defaults and never writes over what it could not read.
    bool keepFile = false;
};

struct SettingsRead {
    Settings settings;
    SettingsPaths paths;
};

// The settings folder from APPDATA (or its Linux stand-in), the file read,
// created or completed, and an old game_path file taken over. Never fails.
SettingsRead readSettings();

// Settings paths for an application-data folder (none when it is none or a
// path does not fit its buffer).
SettingsPaths settingsPathsFor(const std::optional<std::string>& appData);

// Parses the text of halvren.cfg over the defaults; `allKeysPresent` tells
// whether each of the thirteen keys stood on a line.
Settings parseSettingsText(std::string_view text, bool* allKeysPresent);

// The whole file text as written.
std::string formatSettingsText(const Settings& settings);

// Creates the folder and writes the file atomically; a failure is the warning
// "<path>: not saved: " and the error's name, and that error. Without a folder
// or file path NotFound, over a file that could not be read AccessDenied, both
// without a warning.
Status writeSettingsFile(const Settings& settings, const SettingsPaths& paths);

// "1", "on", "true" → true; "0", "off", "false" → false; else nothing.
std::optional<bool> parseBoolSetting(std::string_view text);

}  // namespace halvren::config
