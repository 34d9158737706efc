// Seam: history, scrollback and the words the run loop and the batch modes
// rely on (close, perf, pause); the command map comes with the console.
#include "console/console.h"

#include "app/app.h"
#include "base/text.h"

namespace halvren::console {

namespace {

void pushLimited(std::vector<std::string>& lines, std::string line, std::size_t limit) {
    lines.push_back(std::move(line));
    if (lines.size() > limit) lines.erase(lines.begin(), lines.begin() + static_cast<long>(lines.size() - limit));
}

}  // namespace

void runConsoleLine(app::App& app, std::string_view line) {
    Console& console = app.console;
    std::string_view command = text::trim(line, " ");
    if (command.empty()) return;
    if (console.history.empty() || console.history.back() != command) {
        pushLimited(console.history, std::string(command), Console::historyLimit);
    }
    console.historyCursor = console.history.size();
    console.scrollOffset = 0;
    pushLimited(console.scrollback, text::cat("> ", command), Console::scrollbackLimit);

    std::string_view word = command.substr(0, command.find(' '));
    if (text::equalsNoCase(word, "close")) {
        console.open = false;
    } else if (text::equalsNoCase(word, "perf")) {
        app.perfOverlay = !app.perfOverlay;
    } else if (text::equalsNoCase(word, "pause")) {
        app.gameView.clock.paused = !app.gameView.clock.paused;
    }
}

}  // namespace halvren::console
