#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace halvren::app {
struct App;
}

namespace halvren::console {

// The console's fields inside the App. Start-up leaves it empty and closed.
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

// Runs one line as if typed into the console: history, echo, then the word.
void runConsoleLine(app::App& app, std::string_view line);

}  // namespace halvren::console
