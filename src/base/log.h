#pragma once

// Log lines on the standard error stream, each written whole, filtered by the log level.

#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace halvren {

// How much goes to the standard error stream: the `log` setting.
enum class LogLevel : std::uint8_t { none = 0, warn = 1, info = 2 };

void setLogLevel(LogLevel level);
LogLevel logLevel();

// Each writes one whole line, "error: ", "warning: " or "info: " and the
// message, under the process-wide log lock.
void logError(std::string_view message);
void logWarning(std::string_view message);
void logInfo(std::string_view message);

// Concatenating forms: logWarningf("sound ", name, ": ", errorName(e)).
template <class... Parts>
void logErrorf(const Parts&... parts) {
    if (logLevel() >= LogLevel::warn) logError(text::cat(parts...));
}
template <class... Parts>
void logWarningf(const Parts&... parts) {
    if (logLevel() >= LogLevel::warn) logWarning(text::cat(parts...));
}
template <class... Parts>
void logInfof(const Parts&... parts) {
    if (logLevel() >= LogLevel::info) logInfo(text::cat(parts...));
}

// Lines the tests want to see: while a capture is active, lines also go to it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::string& text() const;
    bool contains(std::string_view needle) const;

private:
    std::string* previous_;
    std::string text_;
    friend void writeLogLine(std::string_view, std::string_view);
};

// "SDL: " and SDL's error text at error level.
void logSdlError();
// "audio: " and the text at warning level.
void logAudioWarning(std::string_view message);

}  // namespace halvren
