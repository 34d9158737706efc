#pragma once

// The console record, its command table and the running of one console line.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvren::console {

// The console's own record. Start-up leaves it empty and closed.
struct Console {
    static constexpr std::size_t inputLimit = 160;
    static constexpr std::size_t scrollbackLimit = 200;
    static constexpr std::size_t historyLimit = 64;

    std::string input;
    std::vector<std::string> scrollback;
    std::vector<std::string> history;
    std::size_t historyCursor = 0;
    std::size_t scrollOffset = 0;
    bool open = false;
};

// A command of the console's map; `arguments` is the line after the word.
using CommandHandler = std::function<void(std::string_view arguments)>;

// The console's words by name; built once at start-up (buildCommandTable).
class CommandTable {
public:
    void add(std::string name, CommandHandler handler);
    // The handler of a word, matched ASCII case-insensitively; null when none.
    const CommandHandler* find(std::string_view word) const;

private:
    std::vector<std::pair<std::string, CommandHandler>> entries_;
};

// Prints the text's lines into the scrollback, laid out side by side in
// columns as wide as the longest line and as many as fit 80 characters.
void splitHelpColumns(Console& console, std::string_view text);

// Runs one line as if typed into the console: history, echo, then the word.
void runConsoleLine(Console& console, const CommandTable& commands, std::string_view line);

}  // namespace halvren::console
