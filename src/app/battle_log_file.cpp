/*
 * Sends the battle's log lines to the stream an environment variable names; opening it registers
 * the writer as the sink, and both share one stream pointer.
 */
#include "app/battle_log_file.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/log.h"
#include "battle/state/battle_state.h"

namespace halvren::app {

namespace {

std::FILE* logFile = nullptr;

void writeToFile(std::string_view line) {
    // Flushed line by line, so a later crash loses none already written.
    if (logFile == nullptr) return;
    // A failed write drops the line; the battle goes on.
    if (std::fwrite(line.data(), 1, line.size(), logFile) == line.size()) std::fflush(logFile);
}

}  // namespace

void openBattleLogFromEnvironment() {
    const char* named = std::getenv("HALVREN_BATTLE_LOG");
    // A stream already open makes a repeated call do nothing.
    if (named == nullptr || *named == '\0' || logFile != nullptr) return;
    if (std::string_view(named) == "-") {
        logFile = stdout;
    } else {
        // Appends, so earlier runs' lines stay.
        logFile = std::fopen(named, "ab");
        if (logFile == nullptr) {
            logWarningf("cannot open the battle log ", std::string_view(named));
            return;
        }
    }
    battle::state::setBattleLogSink(&writeToFile, true);
}

}  // namespace halvren::app
