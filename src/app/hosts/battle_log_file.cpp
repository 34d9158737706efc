#include "app/hosts/battle_log_file.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/log.h"
#include "battle/state/battle_state.h"

namespace halvren::app {

namespace {

std::FILE* logFile = nullptr;

// Writes the buffer, then the piece. A short write is a failed one: the
// writer drops the rest of its line and the battle goes on.
Result<std::uint64_t> writeToFile(battle::state::BattleLogWriter& writer, std::string_view piece) {
    auto* file = static_cast<std::FILE*>(writer.context());
    if (file == nullptr) return Error::InputOutput;
    const std::string_view held = writer.buffered();
    if (std::fwrite(held.data(), 1, held.size(), file) != held.size()) return Error::InputOutput;
    writer.emptyBuffer();
    const std::size_t took = std::fwrite(piece.data(), 1, piece.size(), file);
    std::fflush(file);
    if (took == 0 && !piece.empty()) return Error::InputOutput;
    return took;
}

const battle::state::BattleLogOps kFileLogOps{&writeToFile};

}  // namespace

void openBattleLogFromEnvironment() {
    const char* named = std::getenv("HALVREN_BATTLE_LOG");
    if (named == nullptr || *named == '\0' || logFile != nullptr) return;
    if (std::string_view(named) == "-") {
        logFile = stdout;
    } else {
        logFile = std::fopen(named, "ab");
        if (logFile == nullptr) {
            logWarningf("cannot open the battle log ", std::string_view(named));
            return;
        }
    }
    battle::state::setBattleLogSink({&kFileLogOps, logFile, 4096}, true);
}

}  // namespace halvren::app
