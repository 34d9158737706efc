// The runner answers close itself; every other word comes from the command
// table (builtin_words.cpp).
#include "console/console.h"

#include "base/text.h"

namespace halvren::console {

namespace {

void pushLimited(std::vector<std::string>& lines, std::string line, std::size_t limit) {
    lines.push_back(std::move(line));
    if (lines.size() > limit) lines.erase(lines.begin(), lines.begin() + static_cast<long>(lines.size() - limit));
}

}  // namespace

void CommandTable::add(std::string name, CommandHandler handler) {
    entries_.emplace_back(std::move(name), std::move(handler));
}

const CommandHandler* CommandTable::find(std::string_view word) const {
    for (const auto& [name, handler] : entries_) {
        if (text::equalsNoCase(name, word)) return &handler;
    }
    return nullptr;
}

void runConsoleLine(Console& console, const CommandTable& commands, std::string_view line) {
    std::string_view command = text::trim(line, " ");
    if (command.empty()) return;
    if (console.history.empty() || console.history.back() != command) {
        pushLimited(console.history, std::string(command), Console::historyLimit);
    }
    console.historyCursor = console.history.size();
    console.scrollOffset = 0;
    pushLimited(console.scrollback, text::cat("> ", command), Console::scrollbackLimit);

    const std::size_t space = command.find(' ');
    std::string_view word = command.substr(0, space);
    std::string_view arguments = space == std::string_view::npos ? std::string_view{} : command.substr(space + 1);
    if (text::equalsNoCase(word, "close")) {
        console.open = false;
    } else if (const CommandHandler* handler = commands.find(word)) {
        (*handler)(arguments);
    }
}

}  // namespace halvren::console
