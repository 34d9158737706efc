#pragma once

// The messages a failed start shows: logged, and in a message box for the player.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace halvren::app {

// The error main returns for an error of openStartPath, after the messages
// (in a message box too when `showBox`); `vardunFolder` as start-up settled it.
Error handleStartError(Error error, const std::string& startPath, const std::optional<std::string>& vardunFolder,
                       bool showBox);

// Whether the system's first preferred locale is Russian.
bool prefersRussian();

// Logs the text as an error line.
void logErrorText(std::string_view text);

// The missing-Vardun message for a project start path; NoGame, or nothing when
// the start path is no "hvs" project (the error was not about Vardun).
std::optional<Error> reportMissingVardun(const std::string& startPath, const std::optional<std::string>& vardunFolder,
                                         bool showBox);

// The message for a project that needs a newer engine.
void checkProjectVersion(const std::string& startPath, bool showBox);

// The texts themselves, for the reports and their tests.
std::string missingVardunMessage(std::string_view name, std::string_view folder, bool russian);
std::string newerEngineMessage(std::uint32_t major, std::uint32_t minor);

void reportStartSyntax(std::string_view value);
void reportStartTargetMissing(std::string_view value);

}  // namespace halvren::app
