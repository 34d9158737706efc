#include "console/builtin_words.h"

namespace halvren::console {

namespace {

void addBuiltinWords(CommandTable& table, const WordTargets& targets) {
    bool& perfOverlay = targets.perfOverlay;
    table.add("perf", [&perfOverlay](std::string_view) { perfOverlay = !perfOverlay; });
    world::WorldClock& clock = targets.worldClock;
    table.add("pause", [&clock](std::string_view) { clock.paused = !clock.paused; });
}

}  // namespace

CommandTable buildCommandTable(const WordTargets& targets) {
    CommandTable table;
    addBuiltinWords(table, targets);
    return table;
}

}  // namespace halvren::console
