/*
 * Reads environment variables and picks the application-data folder from the first one that fits.
 */
#include "platform/env.h"

#include <cstdlib>

namespace halvren::platform {

std::optional<std::string> getEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool hasEnv(const char* name) { return std::getenv(name) != nullptr; }

std::optional<std::string> appDataFolder() {
    if (auto value = getEnv("APPDATA")) return value;
    // An empty value here or in HOME counts as unset, whereas an empty APPDATA is returned as it
    // is.
    if (auto value = getEnv("XDG_CONFIG_HOME"); value && !value->empty()) return value;
    if (auto home = getEnv("HOME"); home && !home->empty()) return *home + "/.config";
    return std::nullopt;
}

}  // namespace halvren::platform
