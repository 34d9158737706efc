// The runner answers close itself; every other word comes from the command
// table (builtin_words.cpp).
#include "console/console.h"

#include <algorithm>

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

void splitHelpColumns(Console& console, std::string_view text) {
    constexpr std::size_t kWidth = 80;
    constexpr std::size_t kGap = 2;
    std::vector<std::string_view> entries;
    std::size_t widest = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view entry = text.substr(0, end);
        if (!entry.empty()) {
            entries.push_back(entry);
            widest = std::max(widest, entry.size());
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    const std::size_t columns = std::max<std::size_t>(1, (kWidth + kGap) / (widest + kGap));
    for (std::size_t i = 0; i < entries.size(); i += columns) {
        std::string line;
        for (std::size_t j = i; j < std::min(entries.size(), i + columns); ++j) {
            if (j > i) line.append(widest + kGap - entries[j - 1].size(), ' ');
            line.append(entries[j]);
        }
        pushLimited(console.scrollback, std::move(line), Console::scrollbackLimit);
    }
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
