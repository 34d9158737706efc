/*
 * Builds each log line in memory, then writes it to standard error and to the active capture under
 * one lock, so lines from several threads do not mix. The level is checked by the callers of
 * writeLogLine, which itself writes whatever it is given. Captures nest, each remembering the
 * target it replaced, so they have to end in the reverse order of their start.
 */
#include "base/log.h"

#include <SDL3/SDL_error.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace halvren {

namespace {

std::atomic<LogLevel> currentLevel{LogLevel::warn};
std::mutex logMutex;
std::string* captureTarget = nullptr;
// Per thread, so that one thread writing a line does not silence the others.
thread_local bool insideLog = false;

}  // namespace

void writeLogLine(std::string_view prefix, std::string_view message) {
    if (insideLog) return;  // logging must never re-enter itself
    insideLog = true;
    // Cleared on every way out, a failed allocation included, or the
    // thread would log nothing ever again.
    struct LeaveLog {
        ~LeaveLog() { insideLog = false; }
    } leave;
    std::string line;
    line.reserve(prefix.size() + message.size() + 1);
    line.append(prefix);
    // Control bytes are written as \xNN, so a message cannot forge lines.
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : message) {
        auto byte = static_cast<unsigned char>(c);
        // A newline inside a message comes out as the four characters \x0a; bytes from 0x80 up
        // pass unchanged, which keeps UTF-8 text readable. The prefix is not escaped.
        if (byte < 0x20 || byte == 0x7F) {
            line += "\\x";
            line += kHex[byte >> 4];
            line += kHex[byte & 15];
        } else {
            line += c;
        }
    }
    line.push_back('\n');
    {
        std::lock_guard<std::mutex> lock(logMutex);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        if (captureTarget) captureTarget->append(line);
    }
}

void setLogLevel(LogLevel level) { currentLevel.store(level); }
LogLevel logLevel() { return currentLevel.load(); }

void logError(std::string_view message) {
    // Errors share the threshold of warnings, so level none silences them too.
    if (logLevel() >= LogLevel::warn) writeLogLine("error: ", message);
}
void logWarning(std::string_view message) {
    if (logLevel() >= LogLevel::warn) writeLogLine("warning: ", message);
}
void logInfo(std::string_view message) {
    if (logLevel() >= LogLevel::info) writeLogLine("info: ", message);
}

void logSdlError() { logErrorf("SDL: ", SDL_GetError()); }
void logAudioWarning(std::string_view message) { logWarningf("audio: ", message); }

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex);
    previous_ = captureTarget;
    captureTarget = &text_;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex);
    captureTarget = previous_;
}

const std::string& LogCapture::text() const { return text_; }
bool LogCapture::contains(std::string_view needle) const {
    return text_.find(needle) != std::string::npos;
}

}  // namespace halvren
