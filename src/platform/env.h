#pragma once

// Environment variables and the settings folder that stands in for APPDATA.

#include <optional>
#include <string>

namespace halvren::platform {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> getEnv(const char* name);

// Whether the variable is set, whatever its value.
bool hasEnv(const char* name);

// The application-data folder: `APPDATA` when set; on Linux, where no such
// variable exists, `$XDG_CONFIG_HOME`, else `$HOME/.config` stands in for it.
// Nothing when none of them is set.
std::optional<std::string> appDataFolder();

}  // namespace halvren::platform
