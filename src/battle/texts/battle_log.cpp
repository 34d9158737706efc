/*
 * Formats a traced hook change as one indented log line, or does nothing for a null writer.
 */
#include "battle/texts/battle_log.h"

namespace halvren::battle {

void traceChainChange(state::BattleLogWriter* writer, const HookTrace& trace) {
    if (writer == nullptr) return;
    writer->line("  ", trace.method, " ", trace.host, ": ", trace.before, " -> ", trace.after);
}

}  // namespace halvren::battle
